#include "tests/support/X11Desktop.h"

#include "platform/toolkit/controls/SystemClasses.h"

namespace test {

X11Desktop::X11Desktop() : m_display(640, 480) {
    if (!m_display.IsRunning()) {
        return;
    }
    plat::RegisterSystemClasses();
    m_manager = std::make_unique<WindowManagerStandIn>();
    m_user = std::make_unique<XTestClient>();
    m_presenter = plat::X11Presenter::Start();
    m_clipboard = plat::X11Clipboard::Start();
}

// The clipboard and the presenter go first, while the display still runs.
X11Desktop::~X11Desktop() {
    m_clipboard.reset();
    m_presenter.reset();
    m_user.reset();
    m_manager.reset();
}

}  // namespace test
