#pragma once

#include <string>

struct _XDisplay;

namespace test {

// The top-level window of `display` titled `utf8Title` (_NET_WM_NAME), 0 when none is.
unsigned long TopLevelTitled(_XDisplay* display, const std::string& utf8Title);

}  // namespace test
