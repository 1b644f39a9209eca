#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/webview/ExternalMethods.h"
#include "platform/webview/PageProtocol.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewWindow.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace plat::detail {

class WebEngine;

// The web view on a display: a WebKitWebView in a GtkPlug that joins its window's foreign-child slot. The plug
// follows the slot's size and visibility; when the window's top-level window is shown again the display makes a new
// slot, and the same web view, page and all, moves to a new plug in it. The page loads only the program's own
// addresses and about:blank; software rendering only.
class WebKitView final : public IWebView, private WebViewWindowOwner {
public:
    // Null when the engine cannot run here.
    static std::unique_ptr<WebKitView> Create(HWND parent, const RECT& rect, WebViewEvents events);
    ~WebKitView() override;
    WebKitView(const WebKitView&) = delete;
    WebKitView& operator=(const WebKitView&) = delete;

    HWND Window() const override { return m_window; }
    void Navigate(const std::string& uri) override;
    void LoadDocument(const std::string& html) override;
    void CallFunction(const std::string& name, const Json::Value& arguments) override;
    bool AddExternalMethod(const std::string& name, std::size_t parameters, ExternalMethod method) override;
    void SetZoom(int percent) override;
    int Zoom() const override;
    void Focus() override;
    void Ping(std::function<void()> answered) override;

    // Called from the engine's signals.
    bool DecidePolicy(void* decision, int type);
    void DecideNewWindow(const std::string& uri);
    void OnLoadChanged(int event);
    void OnScriptMessage(const std::string& json);
    bool OnContextMenu(void* menu, void* hitTest);
    void OnFocusChanged(bool focused);
    // True when the window takes the turn.
    bool OnControlWheel(int notches);
    void OnShown();

private:
    WebKitView(WebEngine& engine, HWND parent, const RECT& rect, WebViewEvents events);
    void OnSlotChanged() override;
    void OnWindowFocus(bool focused) override;
    void OnWindowDestroyed() override;
    void Load(const std::string& uri);
    void Run(const std::string& name, const Json::Value& arguments);
    void InstallExternalObject();

    WebEngine& m_engine;
    WebViewEvents m_events;
    HWND m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    GtkWidget* m_plug = nullptr;
    unsigned long m_slot = 0;
    bool m_focusWanted = false;  // asked for while the plug was not shown
    GCancellable* m_cancellable = nullptr;
    webview::ExternalMethods m_methods;
    const std::string m_key = webview::MakeChannelKey();  // of the main frame's messages
    std::string m_ownLoad;   // the address the program asked for last, which the page's policy does not judge
    std::string m_document;  // the document of ours the view shows, served until the next
    // While a document of ours loads, the page functions called meanwhile, for that document once it has loaded:
    // called at once, they would run in the document it replaces.
    bool m_loading = false;
    std::vector<std::pair<std::string, Json::Value>> m_deferred;
    // Lives as long as the view: the answers of pings on their way see through it whether the view still does.
    std::shared_ptr<WebKitView*> m_self;
};

}  // namespace plat::detail
