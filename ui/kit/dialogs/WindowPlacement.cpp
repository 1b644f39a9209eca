/*
 * Independent helpers that centre a window, pass icons on and locate a child; they hold no state
 * and ask the system afresh on each call.
 */
#include "ui/kit/dialogs/WindowPlacement.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace kit {

using namespace plat;

void CentreWindow(HWND window, HWND around) {
    RECT rect;
    GetWindowRect(window, &rect);
    const RECT work = WorkArea();
    RECT centre = work;
    if (around) {
        GetWindowRect(around, &centre);
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The outer max has the last word, so a window wider than the work area starts at the area's
    // left edge. With a work area from 0 to 1000, a centre rectangle from 800 to 1000 and a width
    // of 400, x is min(700, 600) = 600.
    const int x = std::max<int>(work.left, std::min<int>((centre.left + centre.right - width) / 2, work.right - width));
    const int y =
        std::max<int>(work.top, std::min<int>((centre.top + centre.bottom - height) / 2, work.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CopyWindowIcons(HWND dialog, HWND source) {
    if (!source) {
        source = GetWindow(dialog, GW_OWNER);
    }
    if (!source) {
        source = GetParent(dialog);
    }
    if (!source) {
        return;
    }
    for (const WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        // A kind the source answers with 0 is skipped, so the dialog keeps whatever icon of that
        // kind it has.
        if (const LRESULT icon = SendMessage(source, WM_GETICON, kind, 0)) {
            SendMessage(dialog, WM_SETICON, kind, icon);
        }
    }
}

RECT RectInParent(HWND child, HWND parent) {
    RECT rect;
    GetWindowRect(child, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace kit
