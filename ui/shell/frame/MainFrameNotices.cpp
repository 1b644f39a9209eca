/*
 * Each view packs its arguments into a closure and hands it to WithNotices, which posts it to the
 * UI thread and there builds a short-lived PopUpNotices to run it on. The closures capture by
 * value, because the caller's references may be gone by the time they run.
 */
#include "history/CLocationHistoryItem.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"
#include "ui/shell/notify/PopUpNotices.h"

// The main window's views of the desktop notifications: each is shown on the UI thread, where the pop-up lives.

void MainFrameViews::WithNotices(std::function<void(shell::PopUpNotices&)> call) {
    const plat::HWND window = m_frame.GetWindow();
    if (window == nullptr) {
        return;
    }
    m_frame.GetUiThread().PostFor(window, [this, call = std::move(call)] {
        // The pop-up is looked up when the call runs, not when it is posted, since it can come or
        // go in between; without one the notice is dropped.
        if (CNotificationBase* popUp = m_frame.GetPopUp()) {
            shell::PopUpNotices notices(m_frame, *popUp);
            call(notices);
        }
    });
}

void MainFrameViews::ShowContactNotification(int kind, const std::wstring& text) {
    WithNotices([kind, text](shell::PopUpNotices& notices) { notices.ShowContactNotification(kind, text); });
}

bool MainFrameViews::ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item,
                                          const std::wstring& text, int frame) {
    // The caller needs its answer at once, so the kind is checked here on the calling thread. True
    // means the notice was handed on, not that it is already on the screen.
    if (!shell::PopUpNotices::IsShown(m_frame, kind)) {
        return false;
    }
    WithNotices([kind, item, text, frame](shell::PopUpNotices& notices) {
        notices.ShowItemNotification(kind, item, text, frame);
    });
    return true;
}

void MainFrameViews::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) {
    WithNotices([contact, success](shell::PopUpNotices& notices) { notices.OnCallAlertSent(contact, success); });
}

void MainFrameViews::OnChannelAbuseReported(bool success, const std::wstring& error) {
    WithNotices([success, error](shell::PopUpNotices& notices) { notices.OnChannelAbuseReported(success, error); });
}

void MainFrameViews::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                                        const std::shared_ptr<CLocationHistoryItem>& location) {
    WithNotices([item, location](shell::PopUpNotices& notices) { notices.OnLocationReceived(item, location); });
}
