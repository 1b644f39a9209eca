#include <memory>
#include <utility>

#include "contacts/CNotification.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/CCustomization.h"
#include "foundation/ProcessFlags.h"
#include "platform/gdi/PngResource.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameCommandIds.h"
#include "ui/shell/menus/NotificationsMenu.h"

// The images of the menus' items: drawn by the window for its own popups (the menu bar's, the tray's, the status
// choice and the notices) and for the popups it tracks for the contacts, history and chat windows, where only the
// check marks show.

namespace {

constexpr plat::WORD kCheckMarkImage = 305;

// An item number and the status, or the notice's kind, whose image it shows.
struct ItemImage {
    plat::WORD command;
    int code;
};
constexpr ItemImage kStatusImages[] = {
    {shell::kCommandStatusAvailable, 2}, {shell::kCommandStatusOffline, 0},    {shell::kCommandStatusBusy, 3},
    {shell::kCommandStatusAway, 4},      {shell::kCommandStatusHeadphones, 5},
};
constexpr ItemImage kNoticeImages[] = {
    {shell::kNoticeImageRequest, 1},
    {shell::kNoticeImageProblem, 2},
    {shell::kNoticeImageUpdate, 4},
};
// The business edition has no notices of this kind.
constexpr ItemImage kNoticeImageOutsideBusiness{8006, 6};

}  // namespace

void CMainFrame::LoadIcons() {
    m_statusPanes.LoadIcons(*GetCustomization());
    auto checkMark = std::make_shared<CAnimation>();
    checkMark->SetBitmap(plat::LoadPngResource(kCheckMarkImage, plat::CLR_NONE, false));
    m_menuImages.SetCheckMark(std::move(checkMark));
    const auto strip = m_statusPanes.GetStatusStrip();
    for (const ItemImage& image : kStatusImages) {
        m_menuImages.SetImage(image.command, strip, StatusToImageCode(image.code));
    }
    for (const ItemImage& image : kNoticeImages) {
        m_menuImages.SetImage(image.command, strip, NOTIFICATIONS::GetNotificationIconIndex(image.code));
    }
    if (!IsBusinessEdition()) {
        m_menuImages.SetImage(kNoticeImageOutsideBusiness.command, strip,
                              NOTIFICATIONS::GetNotificationIconIndex(kNoticeImageOutsideBusiness.code));
    }
}

// The popup's states are set first (the menu bar's by the session, another window's by that window), so that the
// check marks follow them.
plat::LRESULT CMainFrame::OnInitMenuPopup(plat::WPARAM wParam, plat::LPARAM lParam) {
    const plat::HMENU popup = reinterpret_cast<plat::HMENU>(wParam);
    if (m_menuTarget != nullptr) {
        const plat::LRESULT result = plat::SendMessage(m_menuTarget, plat::WM_INITMENUPOPUP, wParam, lParam);
        m_menuImages.Decorate(popup, false);
        return result;
    }
    if (plat::HIWORD(lParam) == 0) {
        UpdateMenuState();
    }
    m_menuImages.Decorate(popup, true);
    return 0;
}

int CMainFrame::TrackMenuFor(plat::HMENU menu, plat::HWND target, plat::POINT point) {
    if (menu == nullptr || !plat::IsWindow(target)) {
        return 0;
    }
    plat::EndMenu();
    const plat::HWND outer = std::exchange(m_menuTarget, target);
    const int command = plat::TrackPopupMenu(menu, plat::TPM_LEFTALIGN | plat::TPM_RIGHTBUTTON | plat::TPM_RETURNCMD,
                                             point.x, point.y, 0, GetWindow(), nullptr);
    m_menuTarget = outer;
    if (command != 0) {
        plat::SendMessage(target, plat::WM_COMMAND, static_cast<plat::WPARAM>(command), 0);
    }
    return command;
}
