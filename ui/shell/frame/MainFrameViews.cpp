/*
 * Passes the controller's requests on to the main window and to the windows it owns or knows. Each
 * hook first asks the frame for its target and does nothing, or returns an empty or false result,
 * when that is not there. Work that has to run on the UI thread is posted there; the rest is
 * called directly on the caller's thread. The object keeps no state but the reference to the
 * frame.
 */
#include "ui/shell/frame/MainFrameViews.h"

#include "history/CHistoryItemImage.h"
#include "platform/ui/MessageQueue.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/images/CSharedImageDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"

bool MainFrameViews::PressTalkOnActivePage(bool press) {
    return m_frame.TalkPath().PressTalkOnActivePage(press);
}

bool MainFrameViews::SetTransmitIndicator(bool on) {
    return m_frame.TalkPath().SetTransmitIndicator(on);
}

void MainFrameViews::RefreshAllContacts() {
    RefreshContactViews();
}

void MainFrameViews::OnBuddyListBatchEnd() {
    RefreshContactViews();
}

void MainFrameViews::SetGatewayStatusText(const std::wstring& text) {
    if (const auto contacts = m_frame.GetContactsWindow()) {
        contacts->SetGatewayStatusText(text);
    }
}

void MainFrameViews::OnSettingsChanged() {
    // The lambda captures this and may run after the hook has returned, so this object has to
    // outlive the calls it posts.
    OnFrameUi([this] { m_frame.ApplySettingsToWindow(); });
}

void MainFrameViews::SetSignInProgress(bool signingIn, bool keepInputsDisabled) {
    if (const auto panel = m_frame.GetSignInPanel()) {
        panel->SetSigningIn(signingIn, keepInputsDisabled);
    }
}

void MainFrameViews::FillSignInDialog(const std::wstring& userName, const std::wstring& passwordDigest,
                                      const std::set<std::wstring>& savedUsers) {
    if (const auto panel = m_frame.GetSignInPanel()) {
        panel->SetCredentials(userName, passwordDigest, savedUsers);
    }
}

// Without a panel the set is empty, which a caller cannot tell from a panel that has no saved
// users.
std::set<std::wstring> MainFrameViews::GetSignInDialogUsers() {
    const auto panel = m_frame.GetSignInPanel();
    return panel ? panel->GetSavedUsers() : std::set<std::wstring>{};
}

void MainFrameViews::PostCallAlertWindow(bool force, bool close) {
    if (const plat::HWND window = m_frame.GetWindow()) {
        // Both flags travel in one WPARAM, bit 0 for force and bit 1 for close: force alone gives
        // 1, close alone 2, both 3. The handler of kCallAlertWindow has to unpack the same bits.
        plat::PostMessage(window, CMainFrame::kCallAlertWindow, (force ? 1 : 0) | (close ? 2 : 0), 0);
    }
}

// False means either that the frame has no hot keys object yet or that the installation itself
// failed.
bool MainFrameViews::InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) {
    MainFrameHotKeys* hotKeys = m_frame.GetHotKeys();
    return hotKeys && hotKeys->InstallHotKey(id, key);
}

// Returns true whatever becomes of the offer; the key plays no part.
bool MainFrameViews::OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                                           const std::shared_ptr<CHistoryItemImage>& image,
                                           const std::wstring& /*key*/) {
    m_frame.OfferSharedImage(contact, image);
    return true;
}

void MainFrameViews::OnSharedImageProgress(bool /*flag*/, const std::shared_ptr<CHistoryItemImage>& /*image*/) {
    if (const auto viewer = m_frame.GetPendingViewer()) {
        viewer->OnImageChanged();
    }
}

void MainFrameViews::OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) {
    // The cast gives null for a history item that is no image, so text and other items never reach
    // the viewer.
    const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item);
    if (const auto viewer = m_frame.GetPendingViewer(); viewer && image) {
        viewer->OnImageArrived(image);
    }
}

void MainFrameViews::ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) {
    if (const plat::HWND window = m_frame.GetWindow()) {
        // The item is captured by value: the shared pointer keeps it alive until the posted call
        // runs, when the caller's reference may be gone.
        m_frame.GetUiThread().PostFor(window, [this, item, activate] { m_frame.ShowInChat(item, activate); });
    }
}

std::int64_t MainFrameViews::ChatHeartbeat() {
    return m_frame.StampChatHeartbeat();
}
