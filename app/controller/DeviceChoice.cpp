#include "app/controller/CClientCore.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CAuxPlayer.h"
#include "audio/CRecordDevices.h"
#include "audio/CRenderDevices.h"
#include "foundation/CUserSettingsWin32.h"

// The sound devices the controller records from and plays to.
namespace controller {

namespace {

// The stored device while the list has it; a device gone from the system gives way to the preferred one.
CAudioDevice ChooseDevice(CSoundDevicesData& devices, const std::wstring& key) {
    if (!key.empty()) {
        if (CAudioDevice stored = devices.FindDevice(key); stored.id >= 0) {
            return stored;
        }
    }
    return devices.GetPreferredDevice();
}

}  // namespace

CAudioDevice CClientCore::SelectPlaybackDevice(CSoundDevicesData& devices) {
    return ChooseDevice(devices, m_settingsGroup.settings->GetPlaybackDevice());
}

CAudioDevice CClientCore::SelectRecordingDevice(CSoundDevicesData& devices) {
    return ChooseDevice(devices, m_settingsGroup.settings->GetRecordingDevice());
}

void CClientCore::SelectDevices() {
    m_devices.recording = SelectRecordingDevice(*m_devices.recordDevices);
    m_devices.playback = SelectPlaybackDevice(*m_devices.renderDevices);
    m_devices.mic->SetDevice(m_devices.recording,
                             static_cast<int>(m_settingsGroup.settings->GetCodecPacketsPerSecond()));
    m_devices.auxPlayer->SetDevice(m_devices.playback);
}

}  // namespace controller
