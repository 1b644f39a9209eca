/*
 * Forwards the creation of a web view to the WebKit implementation, moving the events along.
 */
#include "platform/webview/CreateWebView.h"

#include "platform/webview/WebKitView.h"

namespace plat {

std::unique_ptr<IWebView> CreateWebView(HWND parent, const RECT& rect, WebViewEvents events) {
    return detail::WebKitView::Create(parent, rect, std::move(events));
}

}  // namespace plat
