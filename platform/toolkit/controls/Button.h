#pragma once

#include "platform/ui/Messages.h"

namespace plat {

constexpr const wchar_t* WC_BUTTON = L"BUTTON";

// Check state of a check box or radio button of a dialog, by identifier.
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other radio buttons from `first` to `last`.
bool CheckRadioButton(HWND dialog, int first, int last, int check);

namespace detail {

// Registers "BUTTON": push, default push, check box (two or three states, automatic or not), radio button,
// group box and owner-drawn buttons. A click (mouse press and release within the button, Space, BM_CLICK)
// toggles an automatic check box, checks an automatic radio button and clears the others of its group, and sends
// BN_CLICKED to the parent.
void RegisterButtonClass();

}  // namespace detail

}  // namespace plat
