#include "platform/toolkit/dialog/Dialog.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/alerts/CSendCallAlertDlg.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"

// What the controller asks of the main window's own windows: the user's call alert, whether the history replays, and
// the talk button's release.

// The dialog runs modally and so only on the UI thread; asked elsewhere, the alert counts as cancelled. The repeat
// option is the caller's: the dialog has none.
bool CMainFrame::AskCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool& /*repeat*/,
                              int& level) {
    if (GetWindow() == nullptr || std::this_thread::get_id() != m_uiThread) {
        return false;
    }
    CSendCallAlertDlg dialog(this, GetWindow(), item);
    if (dialog.DoModal(GetWindow()) != plat::IDOK) {
        return false;
    }
    text = dialog.GetResultText();
    level = dialog.GetLevel();
    return true;
}

bool CMainFrame::IsHistoryPlaying() {
    const auto history = GetHistoryWindow();
    return history && history->IsActive() && history->IsPlaying();
}

// A press of the talk path or of the contacts window's button, whichever made it, goes up.
void CMainFrame::ReleaseTalkButton() {
    CHeadlessFrame::ReleaseTalkButton();
    OnUiThread("release talk", [this] {
        if (const auto contacts = GetContactsWindow()) {
            contacts->CancelTalk();
        }
    });
}
