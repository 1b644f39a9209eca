#pragma once

#include <string>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

// Small window utilities that the wizard frames and several dialogs share.
namespace WIZARDS {

// Sends `font` with redraw to `window`, then to each of its descendants, parents first; nothing when either is
// missing.
void SetFontRecursive(plat::HWND window, plat::HFONT font);

// The window's whole text, however long; empty for no window or no text.
std::wstring GetWindowTextString(plat::HWND window);

// The text of the control `id` of `dialog`; empty when the dialog is missing, the id is not positive or the
// control does not exist.
std::wstring GetDlgItemTextString(plat::HWND dialog, int id);

}  // namespace WIZARDS
