#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnvironment.h"

namespace test {

// A virtual X display for the lifetime of a scope: Xvfb picks a free display number itself (-displayfd) and
// $DISPLAY names it meanwhile. Tests skip when it could not start (Xvfb is missing):
//     XvfbDisplay display;
//     if (!display.IsRunning()) GTEST_SKIP() << XvfbDisplay::kMissing;
// Every X connection to it must be closed before it ends.
class XvfbDisplay {
public:
    static constexpr const char* kMissing = "Xvfb could not start (scripts/setup installs it)";

    // The screen's size in pixels and its depth in bits; `options` go to the server as they are ("-dpi", "120").
    explicit XvfbDisplay(int width = 320, int height = 240, int depth = 24, std::vector<std::string> options = {});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool IsRunning() const { return m_environment.has_value(); }

private:
    std::unique_ptr<ChildProcess> m_server;
    std::optional<ScopedEnvironment> m_environment;
};

}  // namespace test
