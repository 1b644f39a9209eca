#pragma once

#include <alsa/asoundlib.h>

#include <mutex>

#include "platform/audio/IAudioBackend.h"

namespace plat {

// An ALSA PCM opened without blocking and set up for one wave format; the device thread waits in poll on its
// descriptors together with an eventfd that Wake signals. Every libasound call on the PCM holds the lock.
class AlsaPcm {
public:
    // MMSYSERR_NOERROR with `pcm` set; WAVERR_BADFORMAT when the device does not take the format.
    static MMRESULT Open(const std::string& name, snd_pcm_stream_t direction, const WAVEFORMATEX& format,
                         snd_pcm_t*& pcm);

    AlsaPcm(snd_pcm_t* pcm, const WAVEFORMATEX& format);
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // Waits for the PCM (when `onDevice`) or Wake, at most `timeoutMs` (-1: no limit).
    void Poll(bool onDevice, int timeoutMs);
    void Wake();

    snd_pcm_t* Handle() const { return m_pcm; }
    std::mutex& Lock() { return m_mutex; }
    DWORD Rate() const { return m_rate; }

private:
    snd_pcm_t* m_pcm;
    DWORD m_rate;
    int m_wake;
    std::mutex m_mutex;
};

// Playback on ALSA. Underruns are recovered, not failures; the position is the frames written less the delay the
// device reports.
class AlsaPlayback final : public IPlaybackStream {
public:
    AlsaPlayback(snd_pcm_t* pcm, const WAVEFORMATEX& format);

    long Write(const BYTE* data, DWORD frames) override;
    std::uint64_t Position() override;
    void Wait(bool wantRoom, std::uint64_t frame) override;
    void Wake() override { m_pcm.Wake(); }
    void Drop() override;

private:
    AlsaPcm m_pcm;
    std::uint64_t m_written = 0;
    std::uint64_t m_lastPosition = 0;
};

// Capture on ALSA; overruns are recovered, not failures.
class AlsaCapture final : public ICaptureStream {
public:
    AlsaCapture(snd_pcm_t* pcm, const WAVEFORMATEX& format);

    void Start() override;
    void Stop() override;
    long Read(BYTE* data, DWORD frames) override;
    void Wait(DWORD frames) override;
    void Wake() override { m_pcm.Wake(); }

private:
    AlsaPcm m_pcm;
    WORD m_blockAlign;
    BYTE m_silence;
    bool m_running = false;
};

}  // namespace plat
