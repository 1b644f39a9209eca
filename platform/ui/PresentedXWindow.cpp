/*
 * Finds the window's top-level window under the kernel mutex, then asks the presenter for its X
 * window once the mutex is released.
 */
#include "platform/ui/PresentedXWindow.h"

#include <mutex>

#include "platform/ui/PresenterLink.h"
#include "platform/ui/WindowTable.h"

namespace plat {

unsigned long PresentedXWindow(HWND hwnd) {
    HWND root = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        if (!detail::FindWindow(hwnd)) {
            return 0;
        }
        root = detail::RootOf(hwnd);
    }
    return detail::RequestXWindowOf(root);
}

}  // namespace plat
