/*
 * Brings the activity detector and the updater in line with the stored settings; both methods can
 * be called again after a change.
 */
#include "app/controller/CClientCore.h"
#include "app/controller/CUserActivityDetector.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PortableMode.h"
#include "net/CAutoUpdate.h"

// The settings that the controller applies to its own objects: automatic away and the update checker.
namespace controller {

namespace {

constexpr std::int32_t kAutoUpdateOff = 2;

}  // namespace

void CClientCore::ApplyAutoAwaySettings() {
    const auto& settings = *m_settingsGroup.settings;
    // Gateway mode counts as 0 minutes, which turns automatic away off whatever the settings say.
    const std::uint32_t minutes = IsGatewayMode() ? 0 : settings.GetAutoaway();
    m_autoAwayEnabled = settings.GetAutoawayEnabled() && minutes != 0;
    if (m_activity) {
        // The detector takes seconds: 5 minutes become 300.
        m_activity->SetTimeout(minutes * 60);
    }
}

void CClientCore::StartUpdateCheck() {
    auto& updater = m_settingsGroup.updater;
    if (IsPortableMode() || m_settingsGroup.settings->GetAutoUpdateMode() == kAutoUpdateOff) {
        updater.reset();
        return;
    }
    if (!updater) {
        updater = std::make_shared<CAutoUpdate>(this);
    }
    // An updater kept from an earlier call may still be running, so its thread is stopped before
    // another starts.
    if (updater->IsThreadRunning()) {
        updater->StopThread();
    }
    updater->StartDownloadThread();
}

}  // namespace controller
