#pragma once

#include <memory>

#include "platform/toolkit/clipboard/X11Clipboard.h"
#include "platform/ui/X11Presenter.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace test {

// A display of 640 × 480 with a window manager, a user who acts through XTest, the presenter showing the layer's
// windows there and the clipboard joined to the display's, as the program has them, for the windows' tests under
// Xvfb. Made on the thread whose windows it shows.
class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Whether the display runs (else the test skips, with XvfbDisplay::kMissing) and all its parts started.
    bool IsRunning() const { return m_display.IsRunning(); }
    bool IsReady() const { return m_manager && m_manager->IsOpen() && m_presenter && m_clipboard; }

    WindowManagerStandIn& Manager() { return *m_manager; }
    XTestClient& User() { return *m_user; }

private:
    XvfbDisplay m_display;
    std::unique_ptr<WindowManagerStandIn> m_manager;
    std::unique_ptr<XTestClient> m_user;
    std::unique_ptr<plat::X11Presenter> m_presenter;
    std::unique_ptr<plat::X11Clipboard> m_clipboard;
};

}  // namespace test
