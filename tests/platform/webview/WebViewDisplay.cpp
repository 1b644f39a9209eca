#include "tests/platform/webview/WebViewDisplay.h"

namespace test {

XvfbDisplay& WebViewDisplay::Get() {
    static XvfbDisplay display(320, 240);
    return display;
}

}  // namespace test
