/*
 * Registers the window classes of the common controls, the list view and its header directly and
 * the others through their own functions. It all runs inside one call_once, so a repeated call
 * does nothing and a concurrent one waits until the classes are there.
 */
#include "platform/toolkit/controls/CommonControls.h"

#include <mutex>

#include "platform/toolkit/controls/ListViewControl.h"
#include "platform/toolkit/controls/StatusBarControl.h"
#include "platform/toolkit/controls/TabControl.h"
#include "platform/toolkit/controls/ToolTipControl.h"
#include "platform/toolkit/controls/TrackbarControl.h"
#include "platform/toolkit/controls/UpDownControl.h"
#include "platform/ui/Window.h"

namespace plat {

void InitCommonControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS list;
        // With this style a quick second press arrives as a double-click message instead of
        // another button-down.
        list.style = CS_DBLCLKS;
        list.lpfnWndProc = detail::ListViewProc;
        // Room for one pointer-sized value in each list view window.
        list.cbWndExtra = sizeof(LONG_PTR);
        list.lpszClassName = WC_LISTVIEW;
        RegisterClass(&list);
        // The header keeps nothing itself yet: the list holds the column widths and sends its notifications.
        WNDCLASS header;
        header.lpfnWndProc = DefWindowProc;
        header.lpszClassName = WC_HEADER;
        RegisterClass(&header);
        detail::RegisterToolTipClass();
        detail::RegisterTrackbarClass();
        detail::RegisterUpDownClass();
        detail::RegisterTabControlClass();
        detail::RegisterStatusBarClass();
    });
}

}  // namespace plat
