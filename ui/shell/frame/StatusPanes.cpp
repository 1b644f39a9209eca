/*
 * Puts icon, text and visibility of the report panes into the status bar. LoadIcons makes the
 * three icon strips; each Show method then takes its strip through Strip, hands it to the bar with
 * its frame size, and sets the visibility last, so a pane appears with its new content. The lock
 * guards the strip pointers alone and is not held while the bar is called.
 */
#include "ui/shell/frame/StatusPanes.h"

#include "foundation/CCustomization.h"
#include "platform/gdi/PngResource.h"
#include "platform/ui/Window.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/frame/StatusPaneTexts.h"
#include "ui/shell/status/CStatusBar.h"
#include "ui/shell/status/StatusBarLayout.h"

namespace shell {

namespace {

constexpr plat::WORD kQualityStrip = 307;
constexpr plat::WORD kMaintenanceStrip = 254;

std::shared_ptr<CAnimation> MakeStrip(plat::HBITMAP bitmap) {
    auto strip = std::make_shared<CAnimation>();
    strip->SetBitmap(bitmap);
    return strip;
}

// Without a strip, as before LoadIcons, the size is 0 by 0, so the Show methods work with text
// alone.
plat::SIZE FrameSize(const std::shared_ptr<CAnimation>& strip) {
    return strip ? plat::SIZE{strip->GetFrameWidth(), strip->GetFrameHeight()} : plat::SIZE{0, 0};
}

}  // namespace

void StatusPanes::LoadIcons(const CCustomization& customization) {
    auto status = MakeStrip(customization.LoadBuddySmallImage(plat::CLR_NONE));
    auto quality = MakeStrip(plat::LoadPngResource(kQualityStrip, plat::CLR_NONE, false));
    auto maintenance = MakeStrip(plat::LoadPngResource(kMaintenanceStrip, plat::CLR_NONE, false));
    // The images are loaded before the lock is taken, so other threads wait only for three pointer
    // moves and see either the old strips or the new ones together.
    const std::lock_guard lock(m_lock);
    m_status = std::move(status);
    m_quality = std::move(quality);
    m_maintenance = std::move(maintenance);
}

// The parameter has to stay a reference to the member: the copy is then made on return, under the
// lock. Passed by value, the pointer would be copied before the lock is taken and could race with
// LoadIcons.
std::shared_ptr<CAnimation> StatusPanes::Strip(const std::shared_ptr<CAnimation>& strip) const {
    const std::lock_guard lock(m_lock);
    return strip;
}

void StatusPanes::ShowStatus(int frame, const std::wstring& text, bool enabled) {
    const auto strip = Strip(m_status);
    m_bar.SetStatusPane(strip, frame, FrameSize(strip), text);
    m_bar.SetPaneEnabled(STATUS_PANE_STATUS, enabled);
    m_bar.SetPaneVisible(STATUS_PANE_STATUS, true);
}

void StatusPanes::EnableStatus(bool enabled) {
    m_bar.SetPaneEnabled(STATUS_PANE_STATUS, enabled);
}

void StatusPanes::ShowNotifications(std::size_t count, int frame) {
    // For a count of 0 the pane keeps its old icon and tooltip and is only hidden; the next
    // nonzero count replaces them before it is shown.
    if (count > 0) {
        // The notifications pane shares the status strip, so frame counts in the status icons and
        // not in a strip of its own.
        const auto strip = Strip(m_status);
        m_bar.SetNotificationsPane(strip, frame, FrameSize(strip), NotificationsTooltip(count));
        m_bar.SetPaneEnabled(STATUS_PANE_NOTIFICATIONS, true);
    }
    m_bar.SetPaneVisible(STATUS_PANE_NOTIFICATIONS, count > 0);
}

void StatusPanes::ShowConnection(int level, const std::wstring& text) {
    if (!text.empty()) {
        const auto strip = Strip(m_quality);
        m_bar.SetConnectionPane(strip, level, FrameSize(strip), text);
    }
    m_bar.SetPaneVisible(STATUS_PANE_CONNECTION, !text.empty());
}

void StatusPanes::ShowMaintenance(const std::wstring& text) {
    if (!text.empty()) {
        const auto strip = Strip(m_maintenance);
        m_bar.SetMaintenancePane(strip, 0, FrameSize(strip), text);
    }
    m_bar.SetPaneVisible(STATUS_PANE_MAINTENANCE, !text.empty());
}

}  // namespace shell
