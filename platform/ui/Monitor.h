#pragma once

#include "platform/ui/Messages.h"

namespace plat {

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

// What MonitorFromPoint answers for a point on no monitor.
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

// There is one monitor: the screen (the display's while a presenter shows the windows on one, else the headless
// screen), with the work area WorkArea gives. A point off the screen has no monitor; the flags choose the answer
// then, the primary and the nearest monitor being the one.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// False for a handle that names no monitor or a missing `info`.
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

}  // namespace plat
