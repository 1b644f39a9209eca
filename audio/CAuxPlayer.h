#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CAudioSourceFileWin32.h"
#include "audio/ISoundBufferPlayCallback.h"
#include "client/ClientTypes.h"

class CClient;

// Plays what is not a live voice message: notification sounds from files, PCM the controller hands over, and an
// empty buffer that opens the playback device in advance, all through one speaker of its own at 32000 Hz 16-bit
// mono. A caller may be told when its sound has finished (PlayFileNotify); the player is itself the play-finished
// callback of the audio it pushes. Owned by shared pointer.
//
// The controller calls it on its threads; the speaker reports played audio on its playback thread. The pending
// notify callback is guarded and called after the guard is released, so a callback may play the next sound. The file
// source keeps the file it plays between setting and playing it, so two threads' sounds take it in turn; the speaker
// may report played audio from inside a play, so the same thread may take it again.
class CAuxPlayer : public ISoundBufferPlayCallback, public std::enable_shared_from_this<CAuxPlayer> {
public:
    explicit CAuxPlayer(CClient* controller);
    ~CAuxPlayer() override;
    CAuxPlayer(const CAuxPlayer&) = delete;
    CAuxPlayer& operator=(const CAuxPlayer&) = delete;

    // The playback device; the speaker opens again on it.
    void SetDevice(const CAudioDevice& device);
    // Plays `size` bytes of PCM in the player's format.
    void PlayData(const std::shared_ptr<std::uint8_t[]>& data, std::uint32_t size);
    // Plays the file's first `seconds` (in 5-second blocks); false when it cannot be opened.
    bool PlayFile(const std::wstring& fileName, int seconds);
    // As PlayFile, and `callback` is told when the sound has finished; a callback still waiting is told first.
    bool PlayFileNotify(const std::wstring& fileName, int seconds,
                        const std::shared_ptr<ISoundBufferPlayCallback>& callback);
    // Audio the player pushed has been played or dropped: the waiting notify callback, if any, is told.
    void OnPlayed() override;
    // Stops the sound and tells the waiting notify callback.
    void Stop();
    // While set, sounds play as silence.
    void SetSpeakerOption(bool silent);
    // Opens the device in the player's format without playing anything.
    void PushEmptyBuffer();

    static const CAudioFormat kFormat;

private:
    class Relay;

    // The callback that goes with pushed audio: it reaches the player only while the player lives, so that audio
    // the speaker still holds does not keep its own owner alive.
    std::shared_ptr<ISoundBufferPlayCallback> PlayedCallback();

    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
    std::unique_ptr<CAudioSourceFileWin32> m_fileSource;
    std::recursive_mutex m_fileMutex;
    std::mutex m_notifyMutex;
    std::shared_ptr<ISoundBufferPlayCallback> m_notify;
};
