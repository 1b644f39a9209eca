#pragma once

#include "tests/support/XvfbDisplay.h"

namespace test {

// The one display of the web view's tests: GTK stays connected to the display it started on for the life of the
// process, so every test of the program shares it (the server ends as the program does).
class WebViewDisplay {
public:
    static XvfbDisplay& Get();
};

}  // namespace test
