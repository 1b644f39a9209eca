/*
 * Presents the whole screen as a single monitor, whose handle is the address of a private variable
 * and whose rectangles are measured again on each query.
 */
#include "platform/ui/Monitor.h"

#include "platform/ui/SystemMetrics.h"

namespace plat {
namespace {

int g_monitor = 0;  // its address names the one monitor

HMONITOR TheMonitor() {
    return reinterpret_cast<HMONITOR>(&g_monitor);
}

RECT ScreenRect() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const RECT screen = ScreenRect();
    // The right and bottom edges lie outside: on a screen 800 wide, x = 799 is on it and x = 800
    // is not.
    const bool onScreen =
        point.x >= screen.left && point.x < screen.right && point.y >= screen.top && point.y < screen.bottom;
    return onScreen || flags != MONITOR_DEFAULTTONULL ? TheMonitor() : nullptr;
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (monitor != TheMonitor() || !info) {
        return false;
    }
    info->rcMonitor = ScreenRect();
    info->rcWork = WorkArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return true;
}

}  // namespace plat
