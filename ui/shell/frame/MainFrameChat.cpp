#include "contacts/CBuddyList.h"
#include "foundation/Clocks.h"
#include "foundation/OpenUrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/webview/CreateWebView.h"
#include "ui/conversation/chat/CExplorerZoomDlg.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/shell/frame/CMainFrame.h"

// The chat window's life with the session: made hidden at each sign-in, destroyed at the sign-out, shown with a
// conversation on the controller's request, and made again when its page stopped beating.

namespace {

// A page whose heartbeat is older than this is taken for stopped.
constexpr std::int64_t kHeartbeatLimitSeconds = 20;

}  // namespace

std::shared_ptr<CTextingDialog> CMainFrame::GetChatWindow() const {
    std::lock_guard lock(m_windowsLock);
    return m_chat;
}

void CMainFrame::CreateChatWindow() {
    CTextingDialog::Services services;
    services.client = this;
    services.settings = GetSettings();
    services.buddyList = [this] { return GetBuddyList(); };
    services.historyManager = [this] { return GetHistoryManager(); };
    services.webView = m_webViewFactory ? m_webViewFactory : plat::WebViewFactory(plat::CreateWebView);
    services.openUrl = [](const std::wstring& url) { OpenUrl(url); };
    services.zoomDialog = [this](plat::HWND owner, plat::IWebView& view) { CExplorerZoomDlg(this, &view).Run(owner); };
    services.uiThread = m_dispatcher.get();
    auto chat = std::make_shared<CTextingDialog>(services);
    // The window focuses its Send button as it is made: made hidden, it must not take the activation from the window
    // the user works in, which would own the next modal dialog.
    const plat::HWND active = plat::GetActiveWindow();
    if (chat->Create(GetWindow()) == nullptr) {
        chat.reset();
    }
    if (active != nullptr && plat::GetActiveWindow() != active && plat::IsWindow(active)) {
        plat::SetActiveWindow(active);
    }
    std::lock_guard lock(m_windowsLock);
    m_chat = std::move(chat);
}

void CMainFrame::DestroyChatWindow() {
    m_chatShown = false;
    std::shared_ptr<CTextingDialog> chat;
    {
        std::lock_guard lock(m_windowsLock);
        chat = std::exchange(m_chat, nullptr);
    }
    if (chat && plat::IsWindow(chat->m_hWnd)) {
        chat->DestroyWindow();
    }
}

void CMainFrame::OnDestroyChatWindow() {
    plat::ReplyMessage(0);
    DestroyChatWindow();
}

void CMainFrame::ShowInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) {
    const auto chat = GetChatWindow();
    if (!chat || !item) {
        return;
    }
    chat->OpenConversation(item, activate);
    ShowChatWindow(*chat);
}

void CMainFrame::SelectInChat(const std::shared_ptr<CHistoryItem>& item, bool activate) {
    const auto chat = GetChatWindow();
    if (!chat || !item) {
        return;
    }
    chat->OpenConversationAtItem(item, activate);
    ShowChatWindow(*chat);
}

void CMainFrame::ShowChatWindow(CTextingDialog& chat) {
    chat.ShowWindow(plat::SW_SHOW);
    if (!std::exchange(m_chatShown, true)) {
        StampChatHeartbeat();
    }
}

std::int64_t CMainFrame::StampChatHeartbeat() {
    const std::int64_t now = GetUnixTime();
    m_chatHeartbeat = now;
    return now;
}

// A page that stopped beating is a chat window that no longer works: a new one takes its place, on the
// conversation the user was viewing. A window without a web view has no page to beat.
void CMainFrame::CheckChatHeartbeat() {
    const auto chat = GetChatWindow();
    if (!m_chatShown || !chat || chat->GetWebView() == nullptr ||
        GetUnixTime() - m_chatHeartbeat <= kHeartbeatLimitSeconds) {
        return;
    }
    Log(GetLog(), kLogInfo, L"Texting heartbeats has stopped, will restart the dialog");
    const std::string viewed = chat->GetViewedConversation();
    DestroyChatWindow();
    CreateChatWindow();
    const auto contacts = GetBuddyList();
    if (const auto item = contacts && !viewed.empty() ? contacts->FindByKey(viewed) : nullptr) {
        ShowInChat(item, true);
    }
}
