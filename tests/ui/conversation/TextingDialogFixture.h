#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "platform/webview/CreateWebView.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/kit/thread/UiThread.h"

namespace conversation_test {

// A chat window over the recording client, a contact list and the settings, showing its page in a recording web view
// (or the one a test makes instead), owned by a plain top-level window, with the UI thread's dispatcher and the history
// a test gives it (none unless set before Open). The links it opens are kept.
class TextingDialogFixture {
public:
    static constexpr std::uint32_t kTextFeature = 0x200;

    TextingDialogFixture();
    ~TextingDialogFixture();

    // A contact in the list, online, that can receive everything.
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name);
    // Makes the window (hidden) and, with a contact, opens its conversation and shows the window.
    plat::HWND Open(const std::shared_ptr<BUDDY_::CItem>& contact = nullptr);
    plat::RecordingWebView& View() { return *m_view; }
    CTextingDialog& Dialog() { return *m_dialog; }
    plat::RECT WindowRect(plat::HWND window);
    plat::RECT RectInDialog(plat::HWND control);

    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::vector<std::wstring> m_opened;
    std::shared_ptr<CHistoryManager> m_history;
    // The zoom dialog the window opens, none unless a test sets it.
    std::function<void(plat::HWND owner, plat::IWebView& view)> m_zoomDialog;
    // The web view the window makes, a recording one (m_view) unless a test sets this before Open.
    plat::WebViewFactory m_webView;
    plat::HWND m_owner = nullptr;
    plat::HWND m_window = nullptr;
    test::UiHarness m_ui;
    std::optional<kit::UiThread> m_dispatch;
    plat::RecordingWebView* m_view = nullptr;
    std::shared_ptr<CTextingDialog> m_dialog;
};

}  // namespace conversation_test
