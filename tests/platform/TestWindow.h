#pragma once

#include <functional>

#include "platform/ui/Window.h"

namespace test {

// A window whose procedure is a closure, so that tests can observe and steer its messages. Messages for which
// the closure leaves `handled` false go to DefWindowProc.
using Handler = std::function<plat::LRESULT(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled)>;

// Creates the window on the calling thread; `handler` must outlive it.
plat::HWND CreateTestWindow(Handler* handler, plat::HWND parent = nullptr);

}  // namespace test
