/*
 * Chooses the playback and recording devices from the settings and the device lists and hands them
 * to the microphone and the auxiliary player. ChooseDevicesAgain swaps in newly made lists and
 * then runs SelectDevices, which stores the pair under the device lock. The settings, both lists,
 * the microphone and the player must exist before SelectDevices runs.
 */
#include "app/controller/CClientCore.h"

#include <mutex>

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
        // A negative id means the key was not found; id 0 is a valid match.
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
    const CAudioDevice recording = SelectRecordingDevice(*m_devices.recordDevices);
    const CAudioDevice playback = SelectPlaybackDevice(*m_devices.renderDevices);
    {
        // Both choices change under one lock, so a reader holding it never sees a new recording
        // device beside an old playback one. The calls below use the local copies and run
        // unlocked.
        std::lock_guard lock(m_devices.lock);
        m_devices.recording = recording;
        m_devices.playback = playback;
    }
    m_devices.mic->SetDevice(recording, static_cast<int>(m_settingsGroup.settings->GetCodecPacketsPerSecond()));
    m_devices.auxPlayer->SetDevice(playback);
}

CAudioDevice CClientCore::ChooseDevicesAgain(bool report) {
    auto render = std::make_shared<CRenderDevices>();
    auto record = std::make_shared<CRecordDevices>();
    {
        std::lock_guard lock(m_devices.lock);
        m_devices.renderDevices = std::move(render);
        m_devices.recordDevices = std::move(record);
    }
    // SelectDevices takes the same non-recursive mutex, so the block above has to release it
    // first.
    SelectDevices();
    const CAudioDevice playback = GetPlaybackDevice();
    if (report) {
        Log(&m_logger, kLogInfo, L"Switch to the new recording device %s", GetRecordingDevice().GetDisplayName());
        Log(&m_logger, kLogInfo, L"Switch to the new playback device %s", playback.GetDisplayName());
    }
    return playback;
}

}  // namespace controller
