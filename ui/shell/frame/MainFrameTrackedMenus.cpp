#include "platform/toolkit/menu/Menu.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// The contacts, history and chat windows ask for their context menus here, so that one menu is open at a time and
// their items get the check marks of the window's own menus.
int MainFrameViews::TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) {
    return m_frame.TrackMenuFor(menu, target, point);
}

int MainFrameViews::TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) {
    return TrackPopupMenu(index < 0 ? menu : plat::GetSubMenu(menu, index), target, point);
}
