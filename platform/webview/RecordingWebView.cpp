/*
 * Takes the place of an engine by keeping the program's calls in a list and handing them to the
 * script, while the page's side calls the program's events directly. Navigate and LoadDocument
 * only change the current address, which CompleteDocument later reports as loaded; pings likewise
 * wait for AnswerPings. Methods that change state do so before Record, because the script runs
 * inside it and may answer at once.
 */
#include "platform/webview/RecordingWebView.h"

#include <utility>

#include "platform/webview/PageProtocol.h"

namespace plat {

RecordingWebView::RecordingWebView(HWND parent, const RECT& rect, WebViewEvents events, Script script)
    : m_events(std::move(events)),
      m_script(std::move(script)),
      m_window(detail::CreateWebViewWindow(parent, rect, this)) {}

RecordingWebView::~RecordingWebView() {
    detail::DestroyWebViewWindow(m_window);
}

void RecordingWebView::Navigate(const std::string& uri) {
    // An address that is not the program's own leaves the current document as it was, but the call
    // is recorded all the same.
    if (webview::IsOwnUri(uri)) {
        m_document = uri;
    }
    Record({"Navigate", uri, Json::Value()});
}

void RecordingWebView::LoadDocument(const std::string& html) {
    m_document = webview::DocumentUri(++m_documents);
    Record({"LoadDocument", html, Json::Value()});
}

void RecordingWebView::CallFunction(const std::string& name, const Json::Value& arguments) {
    Record({"CallFunction", name, arguments});
}

// Adds no entry to the recorded calls; the method shows its effect when CallExternal looks it up.
bool RecordingWebView::AddExternalMethod(const std::string& name, std::size_t parameters, ExternalMethod method) {
    return m_methods.Add(name, parameters, std::move(method));
}

void RecordingWebView::SetZoom(int percent) {
    m_zoom = percent;
    Record({"SetZoom", {}, Json::Value(percent)});
}

void RecordingWebView::Focus() {
    Record({"Focus", {}, Json::Value()});
}

void RecordingWebView::Ping(std::function<void()> answered) {
    // Stored before recording, so that a script answering "Ping" with AnswerPings finds this one
    // waiting.
    m_pings.push_back(std::move(answered));
    Record({"Ping", {}, Json::Value()});
}

std::vector<RecordingWebView::Call> RecordingWebView::CallsOf(const std::string& what) const {
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if (call.what == what) {
            calls.push_back(call);
        }
    }
    return calls;
}

bool RecordingWebView::CallExternal(const std::string& name, const Json::Value& arguments) {
    // Arguments that are not an array, such as null, count as an empty list, which suits a method
    // without parameters.
    return m_methods.Call(name, arguments.isArray() ? arguments : Json::Value(Json::arrayValue));
}

std::optional<WebResource> RecordingWebView::RequestResource(const std::string& uri) {
    return m_events.resource ? m_events.resource(uri) : std::nullopt;
}

// The program's event is asked first, even about a foreign address, so it can act on it; its
// consent alone does not let the view go there.
bool RecordingWebView::AskNavigation(const WebNavigation& navigation) {
    const bool allowed = m_events.navigation && m_events.navigation(navigation);
    return allowed && webview::IsOwnUri(navigation.uri);
}

std::vector<std::string> RecordingWebView::AskContextMenu(const WebMenuTarget& target,
                                                          const std::vector<std::string>& items) {
    return m_events.contextMenu ? m_events.contextMenu(target, items) : std::vector<std::string>{};
}

void RecordingWebView::CompleteDocument() {
    if (m_events.documentComplete) {
        m_events.documentComplete(m_document);
    }
}

void RecordingWebView::ChangeFocus(bool focused) {
    if (m_events.focus) {
        m_events.focus(focused);
    }
}

bool RecordingWebView::ControlWheel(int notches) {
    if (!m_events.controlWheel) {
        return false;
    }
    m_events.controlWheel(notches);
    return true;
}

void RecordingWebView::AnswerPings() {
    // The list is emptied before the first answer runs. A ping sent from within an answer goes
    // into the new list and waits for the next call, instead of changing the list being walked.
    for (auto& answered : std::exchange(m_pings, {})) {
        answered();
    }
}

void RecordingWebView::Record(Call call) {
    m_calls.push_back(call);
    if (m_script) {
        m_script(*this, call);  // a copy: the script may make calls of its own
    }
}

}  // namespace plat
