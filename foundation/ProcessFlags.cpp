/*
 * Keeps four independent process-wide flags, each an atomic that starts false, so a read before
 * any write gives false. Setting one flag never changes another.
 */
#include "foundation/ProcessFlags.h"

#include <atomic>

namespace {

std::atomic<bool> g_businessEdition{false};
std::atomic<bool> g_gatewayDevicePresent{false};
std::atomic<bool> g_resetRequest{false};
std::atomic<bool> g_settingsMigrated{false};

}  // namespace

bool IsBusinessEdition() {
    return g_businessEdition.load();
}

void SetBusinessEdition(bool on) {
    g_businessEdition.store(on);
}

bool IsGatewayDevicePresent() {
    return g_gatewayDevicePresent.load();
}

void SetGatewayDevicePresent(bool present) {
    g_gatewayDevicePresent.store(present);
}

void foundation::RequestSettingsReset() {
    g_resetRequest.store(true);
}

bool foundation::TakeSettingsResetRequest() {
    // Reading and clearing are one atomic step, so when two callers race for one request, just one
    // of them gets true.
    return g_resetRequest.exchange(false);
}

void foundation::SetSettingsMigrated(bool migrated) {
    g_settingsMigrated.store(migrated);
}

bool foundation::IsSettingsMigrated() {
    return g_settingsMigrated.load();
}
