/*
 * Claims Enter in reply to WM_GETDLGCODE, so that the dialog manager leaves the key to the button,
 * and then drops its key messages; other input takes the default path.
 */
#include "ui/dialogs/storage/AnswerButton.h"

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Messages.h"

namespace dialogs {

plat::LRESULT AnswerButton::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // wParam holds the key for WM_GETDLGCODE as well, and Enter's character code in WM_CHAR equals
    // VK_RETURN, so one test serves every case.
    const bool enter = wParam == plat::VK_RETURN;
    if (message == plat::WM_GETDLGCODE && enter) {
        return DefaultProc(message, wParam, lParam) | plat::DLGC_WANTMESSAGE;
    }
    if ((message == plat::WM_KEYDOWN || message == plat::WM_CHAR || message == plat::WM_KEYUP) && enter) {
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}

}  // namespace dialogs
