/*
 * Turns changes of the sound devices and of the output's mute into actions of the main window. A
 * reported device change only marks m_deviceSettle; its tick later posts a switch message, whose
 * handler chooses the devices again and points the sound watchdog at the new output. A mute change
 * can alter the user's own status. The sound watchdog has to be created before WatchOutputMute,
 * which otherwise does nothing.
 */
#include <cerrno>

#include "audio/CSoundWD.h"
#include "audio/CVistaAudioWD.h"
#include "foundation/CLogger.h"
#include "platform/audio/SoundNodeWatcher.h"
#include "platform/ui/MessageQueue.h"
#include "ui/shell/frame/CMainFrame.h"

// The sound devices of the main window: the watchdogs of the devices and of the output's mute, and the switch to the
// devices there are once they stopped changing.

void CMainFrame::CreateAudioEndpointWatchdog() {
    m_endpointWatchdog = std::make_unique<CVistaAudioWD>(
        GetWindow(), kAudioDeviceChanged, GetLog(),
        m_soundFolder.empty() ? std::filesystem::path(plat::SoundNodeWatcher::kDeviceFolder) : m_soundFolder);
    if (!m_endpointWatchdog->IsRegistered()) {
        Log(GetLog(), kLogError, L"Failed to reg for audio dev notifiactions,0x%X", static_cast<unsigned>(errno));
    }
}

void CMainFrame::CreateSoundWatchdog() {
    m_soundWatchdog = std::make_shared<CSoundWD>();
    m_soundWatchdog->SetDevice(GetPlaybackDevice());
}

void CMainFrame::ReleaseSoundWatchdogs() {
    m_endpointWatchdog.reset();
    m_soundWatchdog.reset();
}

void CMainFrame::WatchOutputMute() {
    if (m_soundWatchdog) {
        m_soundWatchdog->SetNotifyWindow(GetWindow(), kOutputMuteChanged);
    }
}

// Only a message with equal, nonzero parameters counts as a change: 5 and 5 passes, 0 and 0 or 5
// and 6 is dropped.
void CMainFrame::OnAudioDeviceChanged(plat::WPARAM wParam, plat::LPARAM lParam) {
    if (wParam != 0 && static_cast<plat::LPARAM>(wParam) == lParam) {
        m_deviceSettle.OnChanged();
    }
}

void CMainFrame::TickDeviceSettle() {
    if (m_deviceSettle.Tick()) {
        // Posted rather than called, so the switch runs from the message loop and not inside the
        // tick. Both parameters carry kSwitchCode because OnSwitchAudioDevice ignores the message
        // otherwise.
        plat::PostMessage(GetWindow(), kSwitchAudioDevice, kSwitchCode, kSwitchCode);
    }
}

void CMainFrame::OnSwitchAudioDevice(plat::WPARAM wParam, plat::LPARAM lParam) {
    if (wParam == kSwitchCode && lParam == static_cast<plat::LPARAM>(kSwitchCode)) {
        SwitchSoundDevices(true);
    }
}

void CMainFrame::SwitchSoundDevices(bool report) {
    const CAudioDevice playback = ChooseDevicesAgain(report);
    if (m_soundWatchdog) {
        m_soundWatchdog->SetDevice(playback);
    }
}

void CMainFrame::OnOutputMuteChanged(bool muted) {
    if (GetSessionState() != SessionState::SignedIn || IsGatewayMode()) {
        return;
    }
    auto& memory = m_session.signInStatus;
    // An empty optional means that this mute change leaves the status as it is.
    if (const std::optional<int> status = muted ? memory.OnOutputMuted() : memory.OnOutputUnmuted()) {
        SetOwnStatus(*status, false);
    }
}
