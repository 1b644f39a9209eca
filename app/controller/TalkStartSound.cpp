#include "app/controller/CClientCore.h"
#include "audio/CAuxPlayer.h"
#include "audio/ISoundBufferPlayCallback.h"
#include "foundation/CUserSettingsWin32.h"

// The talk-start sound, played once the service answered a transmission; capture starts when it has played.
namespace controller {

namespace {

// The sound kind of the talk-start sound, and the seconds of it that play, as for every notification sound.
constexpr int kTalkStartSound = 2;
constexpr int kSoundSeconds = 5;

// Tells the controller that its sound has played; rides on the auxiliary player's notify.
class SoundDoneNotify : public ISoundBufferPlayCallback {
public:
    explicit SoundDoneNotify(CClient* controller) : m_controller(controller) {}

    void OnPlayed() override { m_controller->OnSoundBufferDone(); }

private:
    CClient* const m_controller;
};

}  // namespace

// Counted as an auxiliary sound: its end (or at once, when none plays) lets the microphone capture.
void CClientCore::PlayTalkStartSound() {
    {
        THREAD_MISC::CGuard guard(m_radio.lock);
        ++m_radio.auxSounds;
    }
    const std::wstring path = m_settingsGroup.settings->GetSoundPath(kTalkStartSound);
    const bool started =
        !IsGatewayMode() && !path.empty() &&
        m_devices.auxPlayer->PlayFileNotify(path, kSoundSeconds, std::make_shared<SoundDoneNotify>(this));
    if (!started) {
        OnSoundBufferDone();
    }
}

}  // namespace controller
