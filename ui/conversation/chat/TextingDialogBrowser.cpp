/*
 * Runs the web view that shows the current conversation: its creation, events, zoom, script calls
 * and pages. BuildPage reads and renders the messages and loads them as a whole document. What
 * must wait for the page is left in m_scrollTarget and m_zoomPending, which OnDocumentComplete
 * works off when the view reports the load. The first document is the blank one, whose completion
 * posts the view's set-up messages.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include <algorithm>
#include <utility>

#include "client/CClient.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/conversation/chat/CCustomHostUIHandler.h"
#include "ui/conversation/chat/ChatPage.h"
#include "ui/conversation/chat/ChatResource.h"
#include "ui/conversation/chat/ConversationPage.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;

// The view takes the placeholder's place in the splitter's top pane and shows about:blank until the first page.
void CTextingDialog::CreateBrowser() {
    const HWND placeholder = GetDlgItem(kBrowserPlaceholder);
    const RECT rect = kit::RectInParent(placeholder, m_hWnd);
    m_view = m_webViewFactory(m_splitter.GetHwnd(), rect, BrowserEvents());
    // Without a view the placeholder stays in place, and the methods below that use the view test
    // for null.
    if (!m_view) {
        return;
    }
    m_external.Install(*m_view);
    plat::DestroyWindow(placeholder);
    conversation::PrepareTemplate();
    m_zoomPending = 1;
    m_view->Navigate("about:blank");
}

// The callbacks hold a plain `this`, so the view must not outlive the dialog; OnDestroy releases
// it.
WebViewEvents CTextingDialog::BrowserEvents() {
    WebViewEvents events;
    events.navigation = [this](const WebNavigation& navigation) {
        return CCustomHostUIHandler::AllowNavigation(navigation, m_documentUri);
    };
    events.contextMenu = &CCustomHostUIHandler::ChooseMenuItems;
    events.documentComplete = [this](const std::string& uri) { OnDocumentComplete(uri); };
    events.controlWheel = [this](int notches) { StepZoom(notches); };
    conversation::ChatResourceSources sources;
    // Asks for the history manager at each lookup, so a manager that is absent gives no item
    // instead of a stale pointer.
    sources.findItem = [history = m_historyManager](const std::string& historyId) {
        const auto manager = history();
        return manager ? manager->FindItem(historyId) : nullptr;
    };
    if (const auto gallery = m_client->GetGallery()) {
        sources.gallery = gallery.get();
    }
    events.resource = conversation::ChatResourceResolver(std::move(sources));
    return events;
}

void CTextingDialog::OnDocumentComplete(const std::string& uri) {
    m_documentUri = uri;
    if (m_firstDocument) {
        m_firstDocument = false;
        // The order counts: the first message resets the zoom to 100 and the second then applies
        // the stored zoom, which the reset would otherwise undo.
        PostMessage(UM_CHAT_INSTALL_UI_HANDLER);
        PostMessage(UM_CHAT_APPLY_ZOOM);
    } else if (!m_scrollTarget.empty()) {
        // The page's function can be called once the document is loaded. The target is cleared
        // afterwards, so that a later completion does not scroll again.
        CallScript(conversation::MakeScriptCall("scrollDownTo", Utf8ToWide(m_scrollTarget)));
        m_scrollTarget.clear();
    }
    // Set by CreateBrowser and BuildPage for each load they start; a completion without it leaves
    // the zoom alone.
    if (m_zoomPending == 1) {
        m_zoomPending = 0;
        PostMessage(UM_CHAT_APPLY_ZOOM);
    }
}

// The view's menu, navigation and drop rules are its events, set at its creation: what stays is the zoom's reset.
LRESULT CTextingDialog::OnInstallUiHandler(UINT, WPARAM, LPARAM, bool&) {
    if (m_view) {
        m_view->SetZoom(100);
    }
    return 0;
}

LRESULT CTextingDialog::OnApplyZoom(UINT, WPARAM, LPARAM, bool&) {
    if (m_view) {
        m_view->SetZoom(m_zoom);
    }
    return 0;
}

LRESULT CTextingDialog::OnZoomLink(UINT, WPARAM, LPARAM, bool&) {
    if (m_view && m_zoomDialog) {
        m_zoomDialog(GetActiveWindow(), *m_view);
        // The zoom dialog works on the view itself, so its result is copied back; otherwise the
        // next page would return to the old zoom.
        m_zoom = m_view->Zoom();
    }
    return 0;
}

void CTextingDialog::StepZoom(int notches) {
    // Negative notches zoom out. The limits apply to the sum, so a fast turn of the wheel stops at
    // the nearest bound.
    m_zoom = std::clamp(m_zoom + kZoomStep * notches, kMinZoom, kMaxZoom);
    if (m_view) {
        m_view->SetZoom(m_zoom);
    }
}

void CTextingDialog::CallScript(const conversation::ScriptCall& call) {
    if (!m_view) {
        return;
    }
    // The arguments travel as a JSON array of UTF-8 strings in their given order.
    Json::Value arguments(Json::arrayValue);
    for (const std::wstring& argument : call.arguments) {
        arguments.append(WideToUtf8(argument));
    }
    m_view->CallFunction(call.function, arguments);
}

// The newest messages of the current conversation, scrolled to the newest once loaded, or the messages around the
// item to open at; nothing without the history or a contact.
void CTextingDialog::BuildPage() {
    const auto history = m_historyManager();
    const auto& record = m_conversations.Current();
    if (!history || !record || !record->contact || !m_view) {
        return;
    }
    // The exchange uses m_openAt up, so the page built after this one shows the newest messages
    // again.
    const conversation::ConversationPage page =
        conversation::ReadConversationPage(*history, record->contact, std::exchange(m_openAt, nullptr));
    if (!page.items.empty()) {
        KeepOldestLoaded(*record, *page.items.front());
    }
    m_pageIds.clear();
    for (const auto& item : page.items) {
        m_pageIds.insert(item->GetHistoryId());
    }
    // Set before the load starts, because OnDocumentComplete reads it when the load ends.
    m_scrollTarget = page.scrollTarget;
    // Rendering also adds this page's unread items to m_shownUnread through the render context.
    const std::wstring html =
        conversation::ComposePage(conversation::PrepareTemplate(), page.items, m_loadPageText, RenderContext());
    m_zoomPending = 1;
    m_view->LoadDocument(WideToUtf8(html));
}
