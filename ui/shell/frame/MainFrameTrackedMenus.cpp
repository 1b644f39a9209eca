#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "ui/shell/frame/MainFrameViews.h"

// The contacts, history and chat windows ask for their context menus here, so that one menu is open at a time: one
// still open is ended first. The target owns the menu while it shows, so it prepares its popups itself
// (WM_INITMENUPOPUP), and the chosen command reaches it as WM_COMMAND before the call returns it.
int MainFrameViews::TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) {
    if (menu == nullptr || !plat::IsWindow(target)) {
        return 0;
    }
    plat::EndMenu();
    const int command = plat::TrackPopupMenu(menu, plat::TPM_LEFTALIGN | plat::TPM_RIGHTBUTTON | plat::TPM_RETURNCMD,
                                             point.x, point.y, 0, target, nullptr);
    if (command != 0) {
        plat::SendMessage(target, plat::WM_COMMAND, static_cast<plat::WPARAM>(command), 0);
    }
    return command;
}

int MainFrameViews::TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) {
    return TrackPopupMenu(index < 0 ? menu : plat::GetSubMenu(menu, index), target, point);
}
