#pragma once

#include <memory>

#include "platform/toolkit/dialog/Dialog.h"

namespace plat::detail {

// What a dialog keeps beside its window, from creation to WM_NCDESTROY. A modal loop keeps its own reference, so
// that a dialog destroyed inside the loop leaves nothing freed behind.
struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false;
    SIZE baseUnits;
    int defaultId = 0;
    HWND savedFocus = nullptr;
    // Set by EndDialog, for the modal loop.
    bool ended = false;
    INT_PTR result = 0;
    HWND owner = nullptr;  // the owner a modal loop disabled and enables again
    bool ownerDisabled = false;
};

std::shared_ptr<DialogState> DialogStateOf(HWND dialog);
void AttachDialogState(HWND dialog, std::shared_ptr<DialogState> state);
void DetachDialogState(HWND dialog);

// Gives the focus to a control of the dialog: an edit control's text is selected, and the default button follows a
// push button that gets the focus (and goes back to the dialog's default id otherwise).
void FocusDialogControl(HWND dialog, HWND control);

}  // namespace plat::detail
