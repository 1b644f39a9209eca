#pragma once

#include "platform/ui/Messages.h"

// The base of the dialogs that reach the controller, through which the main window drives its panels (sign-in,
// contacts, history) and the contacts window its tabs. Called on the UI thread.
class CClientDialog {
public:
    virtual ~CClientDialog() = default;

    // The client size the dialog had when made, and the smallest it accepts.
    virtual plat::SIZE GetInitialSize() = 0;
    virtual plat::SIZE GetMinimumSize() = 0;
    // Moves the focus to the dialog's main control, perhaps later (by a message the dialog posts itself).
    virtual void FocusDefaultControl() = 0;
    virtual plat::HWND GetHwnd() = 0;
    // True when the dialog consumed the message.
    virtual bool PreTranslateMessage(plat::MSG& message) = 0;
    virtual void Show(bool show) = 0;
    // Brings the display up to date with the models.
    virtual void Refresh() = 0;
    // Re-reads every text from the language.
    virtual void UpdateTexts() = 0;
};
