#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/webview/ExternalMethods.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewWindow.h"

namespace plat {

// A web view without an engine, for headless runs and the windows' tests: it keeps every call the program makes,
// lets a script the test gives answer each one, and plays the page's side (external calls, navigations it asks
// for, menus, focus, loaded documents) when the test or the script says so. Used on its window's thread.
class RecordingWebView final : public IWebView, private detail::WebViewWindowOwner {
public:
    // One call of the program: "Navigate" and "LoadDocument" (the address or the HTML in `text`), "CallFunction"
    // (the name in `text`), "SetZoom" (the percentage in `arguments`), "Focus", "Ping".
    struct Call {
        std::string what;
        std::string text;
        Json::Value arguments;
    };
    // Called after each call is kept; it may answer through the view (complete the document, call back).
    using Script = std::function<void(RecordingWebView& view, const Call& call)>;

    RecordingWebView(HWND parent, const RECT& rect, WebViewEvents events, Script script = {});
    ~RecordingWebView() override;
    RecordingWebView(const RecordingWebView&) = delete;
    RecordingWebView& operator=(const RecordingWebView&) = delete;

    HWND Window() const override { return m_window; }
    void Navigate(const std::string& uri) override;
    void LoadDocument(const std::string& html) override;
    void CallFunction(const std::string& name, const Json::Value& arguments) override;
    bool AddExternalMethod(const std::string& name, std::size_t parameters, ExternalMethod method) override;
    void SetZoom(int percent) override;
    int Zoom() const override { return m_zoom; }
    void Focus() override;
    void Ping(std::function<void()> answered) override;

    const std::vector<Call>& Calls() const { return m_calls; }
    // The calls of one kind ("CallFunction", say), in order.
    std::vector<Call> CallsOf(const std::string& what) const;

    // The page's side. A call of window.external[name]: false when the page would find no such method or the call
    // would throw for its number of arguments.
    bool CallExternal(const std::string& name, const Json::Value& arguments);
    // The page loads `uri`: the program's answer (see WebViewEvents::resource).
    std::optional<WebResource> RequestResource(const std::string& uri);
    // The page asks to go somewhere: whether the view lets it (the program's events decide, refusing by default).
    bool AskNavigation(const WebNavigation& navigation);
    // The user asks for the context menu over `target`: the items the program chose of `items`.
    std::vector<std::string> AskContextMenu(const WebMenuTarget& target, const std::vector<std::string>& items);
    // The document shown last (or about:blank before any) has loaded.
    void CompleteDocument();
    void ChangeFocus(bool focused);
    // The user turns the wheel over the page with Ctrl held: false when the program takes no such turns.
    bool ControlWheel(int notches);
    // The page answers every ping that waits.
    void AnswerPings();

private:
    void OnSlotChanged() override {}
    void OnWindowFocus(bool) override {}
    void OnWindowDestroyed() override { m_window = nullptr; }
    void Record(Call call);

    WebViewEvents m_events;
    Script m_script;
    HWND m_window;
    std::vector<Call> m_calls;
    webview::ExternalMethods m_methods;
    std::vector<std::function<void()>> m_pings;
    std::string m_document = "about:blank";
    std::uint32_t m_documents = 0;
    int m_zoom = 100;
};

}  // namespace plat
