/*
 * Decides whether the settings suit the radio gateway and rewrites those that do not.
 * CheckDefaultsRequired compares the transmit keying, the port and the stored device of each
 * direction, and only reads the settings. ApplyGatewayDefaults writes the values that this check
 * looks for, along with receive, threshold and gain values that it does not look at. Both
 * recognise the codec through IsGatewayCodec, so a device chosen by one is accepted by the other.
 */
#include "foundation/GatewayDefaults.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "foundation/CLogger.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/CaseFold.h"

namespace {

constexpr std::int32_t kGatewayActivationThreshold = -30;
constexpr std::int32_t kGatewayDeactivationThreshold = -35;
constexpr std::array<std::wstring_view, 3> kCodecWords{L"usb", L"audio", L"codec"};

struct DeviceTexts {
    const wchar_t* analyse;
    const wchar_t* test;
    const wchar_t* result;
};

constexpr DeviceTexts kPlaybackTexts{L"Analyse playback device id=%s", L"Test playback device %s, id=%s",
                                     L"USB audio codec playback device %s"};
constexpr DeviceTexts kRecordingTexts{L"Analyse recording device id=%s", L"Test recording device %s, id=%s",
                                      L"USB audio codec capture device %s"};

// Whether the stored device of one direction is the codec.
bool StoredDeviceIsCodec(const std::vector<GatewaySoundDevice>& devices, const std::wstring& stored,
                         const DeviceTexts& texts, CLogger* log) {
    Log(log, kLogInfo, texts.analyse, stored);
    bool found = false;
    for (const GatewaySoundDevice& device : devices) {
        Log(log, kLogInfo, texts.test, device.displayName, device.key);
        // Both tests must hold for the same device: a stored key that is no longer in the list
        // counts as no codec, and so does a listed device with another name. The loop runs on
        // after a hit so that the log shows each device.
        found = found || (IsEqualNoCase(device.key, stored) && foundation::IsGatewayCodec(device.displayName));
    }
    Log(log, kLogInfo, texts.result, found ? L"found" : L"not found");
    return found;
}

const GatewaySoundDevice* FirstCodec(const std::vector<GatewaySoundDevice>& devices) {
    const auto codec = std::find_if(devices.begin(), devices.end(), [](const GatewaySoundDevice& device) {
        return foundation::IsGatewayCodec(device.displayName);
    });
    // The pointer leads into the caller's vector and holds only while that vector lives unchanged.
    return codec == devices.end() ? nullptr : &*codec;
}

}  // namespace

bool foundation::IsGatewayCodec(const std::wstring& displayName) {
    // Every name that holds "usb audio codec" also holds each of its words.
    const std::wstring name = foundation::FoldCase(displayName);
    // The words may stand apart and in another order: a folded name "usb pnp audio codec" passes,
    // while "usb audio device" fails for want of "codec".
    return std::all_of(kCodecWords.begin(), kCodecWords.end(),
                       [&name](std::wstring_view word) { return name.find(word) != std::wstring::npos; });
}

bool CheckDefaultsRequired(const CUserSettingsValues& settings, const std::vector<GatewaySoundDevice>& playback,
                           const std::vector<GatewaySoundDevice>& recording, const std::wstring& port, CLogger* log) {
    if (settings.skipGatewayAutoTune) {
        Log(log, kLogInfo, L"Skip CheckOrvanGateway: skip auto tune is set");
        return false;
    }
    Log(log, kLogInfo, L"CheckDefaultsRequired, OG port %s", port);
    const CRadioPortSettings& tx = settings.radio.tx;
    bool required = false;
    const bool keyedByRts = tx.keying == kRadioKeyingCom && tx.comSignal == kSerialLineRts && tx.comSignalLevel;
    Log(log, kLogInfo,
        keyedByRts ? L"CheckDefaultsRequired, TxProps match" : L"CheckDefaultsRequired, TxProps mismatch");
    required = required || !keyedByRts;
    const bool samePort = IsEqualNoCase(tx.comDevice, port);
    // The port logged here is the stored one; the gateway's own port was logged above.
    Log(log, kLogInfo, samePort ? L"CheckDefaultsRequired, port %s match" : L"CheckDefaultsRequired, port %s mismatch",
        tx.comDevice);
    required = required || !samePort;
    // The call stands left of the || so that it runs, and logs its devices, even when an earlier
    // mismatch has already settled the result.
    required = !StoredDeviceIsCodec(playback, settings.playbackDevice, kPlaybackTexts, log) || required;
    required = !StoredDeviceIsCodec(recording, settings.recordingDevice, kRecordingTexts, log) || required;
    Log(log, kLogInfo, L"CheckDefaultsRequired result: '%s'", required ? L"load defaults" : L"settings valid");
    return required;
}

GatewayDeviceChoice foundation::ApplyGatewayDefaults(CUserSettingsValues& settings,
                                                     const std::vector<GatewaySoundDevice>& playback,
                                                     const std::vector<GatewaySoundDevice>& recording,
                                                     const std::wstring& port) {
    // With the same port and device lists, CheckDefaultsRequired gives false after this call if
    // both directions have a codec. Later changes to the receive keying, the thresholds or the
    // gains do not make it ask for the defaults again.
    settings.radio.rx.keying = kRadioKeyingVox;
    settings.voxEnabled = true;
    settings.vox.activationThreshold = kGatewayActivationThreshold;
    settings.vox.deactivationThreshold = kGatewayDeactivationThreshold;
    settings.radio.tx.keying = kRadioKeyingCom;
    settings.radio.tx.comSignal = kSerialLineRts;
    settings.radio.tx.comSignalLevel = true;
    settings.radio.tx.comDevice = port;
    const GatewayDeviceChoice choice{FirstCodec(playback), FirstCodec(recording)};
    // Without a codec the stored device stays as it was, so the next check still asks for the
    // defaults.
    if (choice.playback) {
        settings.playbackDevice = choice.playback->key;
    }
    if (choice.recording) {
        settings.recordingDevice = choice.recording->key;
    }
    settings.recordAmplifierGain = 0;
    settings.playbackAmplifierGain = 0;
    return choice;
}

std::optional<int> foundation::GatewayRecordingVolume() {
    // The newest system is tested first because each test also holds for later systems: with Vista
    // first, Windows 10 would get 35 instead of 65.
    if (IsWindows10OrLater()) {
        return 65;
    }
    if (IsWindows7OrLater()) {
        return 5;
    }
    if (IsWindowsVistaOrLater()) {
        return 35;
    }
    return std::nullopt;
}
