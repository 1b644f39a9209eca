/*
 * Brings a wizard's Back, Next and Finish buttons in line with a set of PSWIZB_ flags, which it
 * also records in the state.
 */
#include "platform/toolkit/sheet/WizardButtons.h"

#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {

void SetWizardButtons(HWND sheet, SheetState& state, DWORD flags) {
    state.wizardButtons = flags;
    const HWND next = GetDlgItem(sheet, ID_WIZNEXT);
    const HWND finish = GetDlgItem(sheet, ID_WIZFINISH);
    const bool finishShown = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    EnableWindow(GetDlgItem(sheet, ID_WIZBACK), (flags & PSWIZB_BACK) != 0);
    EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    EnableWindow(finish, (flags & PSWIZB_FINISH) && !(flags & PSWIZB_DISABLEDFINISH));
    ShowWindow(finish, finishShown ? SW_SHOWNA : SW_HIDE);
    ShowWindow(next, finishShown ? SW_HIDE : SW_SHOWNA);
    // The default button follows the visible one, or Enter would go to a hidden button.
    SendMessage(sheet, DM_SETDEFID, finishShown ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

}  // namespace plat::detail
