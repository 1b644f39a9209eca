#include <algorithm>

#include "platform/kernel/Thread.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowTable.h"

namespace plat::detail {
namespace {

// The sizes before the window has its say: maximised over the work area with its frame outside it (the caption
// stays in), and sized by the user from the smallest sensible window to a little beyond the screen. Empty for a
// window that has gone.
std::optional<MINMAXINFO> Defaults(HWND hwnd) {
    std::lock_guard lock(KernelMutex());
    auto window = FindWindow(hwnd);
    if (!window) {
        return std::nullopt;
    }
    const RECT insets = NonClientInsets(window->style & ~WS_CAPTION, window->exStyle);
    const RECT work = WorkArea();
    MINMAXINFO info;
    info.ptMaxSize = {work.right - work.left + insets.left + insets.right,
                      work.bottom - work.top + insets.top + insets.bottom};
    info.ptMaxPosition = {work.left - insets.left, work.top - insets.top};
    info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return info;
}

}  // namespace

MINMAXINFO AskMinMaxInfo(HWND hwnd) {
    MINMAXINFO info = Defaults(hwnd).value_or(MINMAXINFO{});
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    std::lock_guard lock(KernelMutex());
    if (auto window = FindWindow(hwnd)) {
        window->trackSize = TrackSize{info.ptMinTrackSize, info.ptMaxTrackSize};
    }
    return info;
}

void KeepTrackSize(HWND hwnd, WINDOWPOS& pos) {
    const auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    const bool sizable = (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
    if ((pos.flags & SWP_NOSIZE) || !sizable || (style & WS_MINIMIZE)) {
        return;
    }
    const MINMAXINFO info = AskMinMaxInfo(hwnd);
    pos.cx = std::clamp(pos.cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    pos.cy = std::clamp(pos.cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

}  // namespace plat::detail
