#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/support/UiHarness.h"

namespace test {

// A window whose procedure is a closure, so that tests can observe and steer its messages. Messages for which
// the closure leaves `handled` false go to DefWindowProc.
using Handler = std::function<plat::LRESULT(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled)>;

struct WindowSpec {
    plat::DWORD style = 0;
    plat::DWORD exStyle = 0;
    plat::RECT rect = {};
    plat::HWND parent = nullptr;  // the parent of a WS_CHILD window, else the owner
    plat::UINT_PTR id = 0;
    bool doubleClicks = false;  // of a class with CS_DBLCLKS
};

// Creates the window on the calling thread; `handler` must outlive it.
plat::HWND CreateTestWindow(Handler* handler, plat::HWND parent = nullptr);
plat::HWND CreateTestWindow(Handler* handler, const WindowSpec& spec);

// The windows one test makes with one handler; those still alive are destroyed, last made first, when it ends.
class TestWindows {
public:
    // `handler` must outlive the set.
    explicit TestWindows(Handler* handler) : m_handler(handler) {}
    ~TestWindows();
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    plat::HWND Make(const WindowSpec& spec);

private:
    Handler* const m_handler;
    std::vector<plat::HWND> m_windows;
};

}  // namespace test
