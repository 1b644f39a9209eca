#pragma once

#include <functional>
#include <memory>

#include "platform/webview/WebView.h"

namespace plat {

// Makes the web view of a window: a child of `parent` at `rect` (in its client coordinates), shown on the display.
// Null headless or where the engine cannot run, which a window takes as having no browser. Called on the window's
// thread, which must be the one thread that runs GTK in the process.
std::unique_ptr<IWebView> CreateWebView(HWND parent, const RECT& rect, WebViewEvents events);

// How a window gets its web view: CreateWebView in the program, a recording view in the windows' tests.
using WebViewFactory = std::function<std::unique_ptr<IWebView>(HWND parent, const RECT& rect, WebViewEvents events)>;

}  // namespace plat
