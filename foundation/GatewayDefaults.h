#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/CUserSettingsValues.h"
#include "foundation/IGatewaySoundDevices.h"

class CLogger;

// The radio-gateway device carries a USB audio codec (the radio's audio) and a serial port (keying). These decide
// whether the settings fit it and, when they do not, give them the gateway's defaults.

// True when the settings do not fit the gateway on serial port `port` with these devices; logs every step at
// level 0 (`log` may be null). Always false while the automatic tuning is switched off.
bool CheckDefaultsRequired(const CUserSettingsValues& settings, const std::vector<GatewaySoundDevice>& playback,
                           const std::vector<GatewaySoundDevice>& recording, const std::wstring& port, CLogger* log);

// The devices that the defaults chose, whose volumes the caller sets; null where no device is the codec.
struct GatewayDeviceChoice {
    const GatewaySoundDevice* playback = nullptr;
    const GatewaySoundDevice* recording = nullptr;
};

inline constexpr int kGatewayPlaybackVolume = 100;

namespace foundation {

// Whether a device's display name names the gateway's USB audio codec.
bool IsGatewayCodec(const std::wstring& displayName);

// Voice activation on the receive side with fixed thresholds, keying through the RTS line of `port` on the
// transmit side, the first codec device of each direction, and no amplification.
GatewayDeviceChoice ApplyGatewayDefaults(CUserSettingsValues& settings, const std::vector<GatewaySoundDevice>& playback,
                                         const std::vector<GatewaySoundDevice>& recording, const std::wstring& port);

// The codec's capture volume that suits the system's version; none on systems before Vista.
std::optional<int> GatewayRecordingVolume();

}  // namespace foundation
