/*
 * Puts a chat window on the harness's UI thread, with a client, a web view and a link opener that
 * record what they are asked, so a test can drive the window and then look at the results. The
 * constructor prepares the settings, the language and the list; Open then builds the owner, the
 * services and the dialog in that order, since each needs the one before. Contacts and settings
 * are changed directly on the calling thread, while window work goes through m_ui.
 */
#include "tests/ui/conversation/TextingDialogFixture.h"

#include "foundation/CLanguageMngWin32.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"

namespace conversation_test {

using namespace plat;

TextingDialogFixture::TextingDialogFixture()
    : m_settings(std::make_shared<CUserSettingsWin32>(nullptr, L"", L"")),
      m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices())) {
    m_client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    m_settings->SetAllowTextMessage(true);
}

TextingDialogFixture::~TextingDialogFixture() {
    m_ui.OnUi([&] {
        // The dialog goes before the dispatcher because its services hold a raw pointer into
        // m_dispatch.
        m_dialog.reset();
        if (IsWindow(m_owner)) {
            DestroyWindow(m_owner);
        }
        m_dispatch.reset();
    });
}

std::shared_ptr<BUDDY_::CBuddy> TextingDialogFixture::Contact(const std::wstring& name) {
    auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_list->GetModelLockPtr());
    contact->SetInList(true);
    contact->SetStatusInfo(CStatusRecord{L"", 2});
    contact->SetFeatures(kTextFeature);
    contact->SetImagePermission(2);
    m_list->AddItem(contact);
    return contact;
}

HWND TextingDialogFixture::Open(const std::shared_ptr<BUDDY_::CItem>& contact) {
    m_owner = m_ui.Create([] {
        return CreateWindowEx(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, nullptr);
    });
    m_ui.OnUi([&] {
        // A second Open in one test keeps the first dispatcher, which an earlier dialog may still
        // point to.
        if (!m_dispatch) {
            m_dispatch.emplace();
        }
        CTextingDialog::Services services;
        services.client = &m_client;
        services.settings = m_settings;
        // The list and history getters read the members at each call, so replacing m_list after
        // Open changes what the window sees.
        services.buddyList = [this] { return m_list; };
        services.historyManager = [this] { return m_history; };
        services.webView = m_webView ? m_webView : [this](HWND parent, const RECT& rect, WebViewEvents events) {
            auto view = std::make_unique<RecordingWebView>(parent, rect, std::move(events));
            // m_view only borrows the view; the returned pointer owns it, so View() must not be
            // used after that owner is gone.
            m_view = view.get();
            return std::unique_ptr<IWebView>(std::move(view));
        };
        services.openUrl = [this](const std::wstring& url) { m_opened.push_back(url); };
        // Copied here, so a test has to set its function before Open.
        services.zoomDialog = m_zoomDialog;
        services.uiThread = &*m_dispatch;
        m_dialog = std::make_shared<CTextingDialog>(services);
    });
    m_window = m_ui.Create([&] { return m_dialog->Create(m_owner); }, true);
    if (contact) {
        m_ui.OnUi([&] {
            m_dialog->OpenConversation(contact, true);
            ShowWindow(m_window, SW_SHOW);
        });
    }
    return m_window;
}

RECT TextingDialogFixture::WindowRect(HWND window) {
    return m_ui.OnUi([&] {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    });
}

RECT TextingDialogFixture::RectInDialog(HWND control) {
    return m_ui.OnUi([&] {
        RECT rect{};
        GetWindowRect(control, &rect);
        // The RECT is converted as two POINTs, its opposite corners; the null source window means
        // screen coordinates.
        MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    });
}

}  // namespace conversation_test
