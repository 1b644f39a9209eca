/*
 * Feeds one speaker in two ways: PCM is pushed into it directly, while a file goes through the
 * file source, which plays into the same speaker. Both attach a Relay, whose report ends in
 * OnPlayed and releases the one notify callback that may be waiting.
 */
#include "audio/CAuxPlayer.h"

#include <utility>

namespace {

constexpr unsigned kSpeakerHeaders = 4;

}  // namespace

const CAudioFormat CAuxPlayer::kFormat(16, 1, 32000);

// Holds the player by a strong pointer just for the length of the call; once the player is gone,
// the report is dropped.
class CAuxPlayer::Relay : public ISoundBufferPlayCallback {
public:
    explicit Relay(std::weak_ptr<CAuxPlayer> player) : m_player(std::move(player)) {}

    void OnPlayed() override {
        if (const std::shared_ptr<CAuxPlayer> player = m_player.lock()) {
            player->OnPlayed();
        }
    }

private:
    std::weak_ptr<CAuxPlayer> m_player;
};

CAuxPlayer::CAuxPlayer(CClient* controller)
    : m_speaker(std::make_shared<CAudioFilterSpkWin32>(controller, kSpeakerHeaders)),
      m_fileSource(std::make_unique<CAudioSourceFileWin32>(controller)) {}

CAuxPlayer::~CAuxPlayer() = default;

void CAuxPlayer::SetDevice(const CAudioDevice& device) {
    m_speaker->Stop();
    m_speaker->SetDevice(device);
    m_speaker->Start({}, &kFormat);
}

void CAuxPlayer::PlayData(const std::shared_ptr<std::uint8_t[]>& data, std::uint32_t size) {
    m_speaker->Stop();
    if (!m_speaker->Start({}, &kFormat)) {
        return;
    }
    AudioBufferDesc buffer;
    buffer.data = data;
    buffer.size = size;
    buffer.format = &kFormat;
    buffer.callback = PlayedCallback();
    m_speaker->ProcessBuffer(buffer);
}

bool CAuxPlayer::PlayFile(const std::wstring& fileName, int seconds) {
    std::lock_guard lock(m_fileMutex);
    m_fileSource->SetFile(fileName, 0, 0, 0, false);
    return m_fileSource->PlayInto(seconds, m_speaker, PlayedCallback());
}

bool CAuxPlayer::PlayFileNotify(const std::wstring& fileName, int seconds,
                                const std::shared_ptr<ISoundBufferPlayCallback>& callback) {
    std::shared_ptr<ISoundBufferPlayCallback> earlier;
    {
        std::lock_guard lock(m_notifyMutex);
        // The new callback is in place before the file is played, so a sound that finishes inside
        // PlayFile still finds it. With A waiting and B arriving, A is told at once and B waits.
        earlier = std::exchange(m_notify, callback);
    }
    if (earlier) {
        earlier->OnPlayed();
    }
    return PlayFile(fileName, seconds);
}

void CAuxPlayer::OnPlayed() {
    std::shared_ptr<ISoundBufferPlayCallback> notify;
    {
        std::lock_guard lock(m_notifyMutex);
        notify = std::move(m_notify);
        m_notify.reset();
    }
    if (notify) {
        notify->OnPlayed();
    }
}

void CAuxPlayer::Stop() {
    m_speaker->Stop();
    {
        std::lock_guard lock(m_fileMutex);
        m_fileSource->Stop();
    }
    // Tells a callback that the speaker's own reports have not reached; if one already took it,
    // m_notify is empty and nothing happens. The file lock is released by now.
    OnPlayed();
}

void CAuxPlayer::SetSpeakerOption(bool silent) {
    m_speaker->SetSilent(silent);
}

void CAuxPlayer::PushEmptyBuffer() {
    // Carries no callback, so it cannot set off a waiting notify.
    AudioBufferDesc buffer;
    buffer.format = &kFormat;
    m_speaker->ProcessBuffer(buffer);
}

std::shared_ptr<ISoundBufferPlayCallback> CAuxPlayer::PlayedCallback() {
    return std::make_shared<Relay>(weak_from_this());
}
