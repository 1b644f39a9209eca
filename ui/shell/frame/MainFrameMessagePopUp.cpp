/*
 * Refreshes the message pop-up from the frame's gathered state, provided both the pop-up and
 * message manager exist.
 */
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/notify/CFadeNotify.h"
#include "ui/shell/notify/MessagePopUp.h"

void CMainFrame::OnShowMessageNotification(bool show) {
    if (!m_notify || !GetMessageManager()) {
        return;
    }
    shell::MessagePopUp popUp(*this, *m_notify);
    popUp.Update(show, shell::MessagePopUp::Gather(*this));
}
