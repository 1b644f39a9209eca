/*
 * Wave-style playback and capture on top of libasound. Open hands back a configured non-blocking
 * PCM, which the AlsaPcm inside a stream then owns and closes. Frames move through Write or Read,
 * which return a frame count, 0 when nothing can move now and -1 on failure; Wait sleeps between
 * transfers. Both streams lock briefly around libasound calls and sleep in Poll with the lock
 * released, so other threads can still reach the PCM.
 */
#include "platform/audio/AlsaPcm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/audio/WaveFormatRecord.h"

namespace plat {
namespace {

// About 200 ms of audio in the device, taken in periods of 20 ms: short enough for talk, long enough to ride out a
// late pass of the device thread.
constexpr unsigned kBufferMicroseconds = 200000;
constexpr unsigned kPeriodMicroseconds = 20000;

// 8-bit wave samples are unsigned, wider ones signed little-endian. 24-bit samples are packed in
// three bytes, so S24_3LE fits; S24_LE would expect four.
snd_pcm_format_t SampleFormat(WORD bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        case 32:
            return SND_PCM_FORMAT_S32_LE;
        default:
            return SND_PCM_FORMAT_UNKNOWN;
    }
}

MMRESULT OpenError(int error) {
    switch (error) {
        case -ENOENT:
        case -ENODEV:
            return MMSYSERR_BADDEVICEID;
        case -EBUSY:
            return MMSYSERR_ALLOCATED;
        default:
            return MMSYSERR_ERROR;
    }
}

struct HwParamsFree {
    void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
struct SwParamsFree {
    void operator()(snd_pcm_sw_params_t* params) const { snd_pcm_sw_params_free(params); }
};

// Playback starts with its first frame, as a wave device does; capture starts when told.
MMRESULT SetUp(snd_pcm_t* pcm, snd_pcm_stream_t direction, const WAVEFORMATEX& format) {
    snd_pcm_hw_params_t* hwRaw = nullptr;
    snd_pcm_sw_params_t* swRaw = nullptr;
    if (snd_pcm_hw_params_malloc(&hwRaw) < 0 || snd_pcm_sw_params_malloc(&swRaw) < 0) {
        snd_pcm_hw_params_free(hwRaw);
        return MMSYSERR_ERROR;
    }
    // From here on each return frees both parameter blocks.
    const std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> hw(hwRaw);
    const std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> sw(swRaw);
    const snd_pcm_format_t sampleFormat = SampleFormat(format.wBitsPerSample);
    if (snd_pcm_hw_params_any(pcm, hwRaw) < 0) {
        return MMSYSERR_ERROR;
    }
    // Each call narrows the configuration that snd_pcm_hw_params_any opened up, so a refusal means
    // the device cannot do this format. The final 0 asks for exactly this rate, not a near one.
    if (sampleFormat == SND_PCM_FORMAT_UNKNOWN ||
        snd_pcm_hw_params_set_access(pcm, hwRaw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hwRaw, sampleFormat) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hwRaw, format.nChannels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hwRaw, format.nSamplesPerSec, 0) < 0) {
        return WAVERR_BADFORMAT;
    }
    // Both times are wishes: the calls write back what the device came closest to, and their
    // results are not checked, so odd hardware still opens with its own sizes.
    unsigned bufferTime = kBufferMicroseconds;
    unsigned periodTime = kPeriodMicroseconds;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hwRaw, &bufferTime, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hwRaw, &periodTime, nullptr);
    if (snd_pcm_hw_params(pcm, hwRaw) < 0) {
        return WAVERR_BADFORMAT;
    }
    // The period actually granted becomes the wake-up threshold: poll reports the device ready
    // once that many frames are free or recorded. At 48000 Hz, a 20 ms period is 960 frames.
    snd_pcm_uframes_t period = 0;
    snd_pcm_hw_params_get_period_size(hwRaw, &period, nullptr);
    if (snd_pcm_sw_params_current(pcm, swRaw) < 0 || snd_pcm_sw_params_set_avail_min(pcm, swRaw, period) < 0 ||
        (direction == SND_PCM_STREAM_PLAYBACK && snd_pcm_sw_params_set_start_threshold(pcm, swRaw, 1) < 0) ||
        snd_pcm_sw_params(pcm, swRaw) < 0) {
        return MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT AlsaPcm::Open(const std::string& name, snd_pcm_stream_t direction, const WAVEFORMATEX& format,
                       snd_pcm_t*& pcm) {
    pcm = nullptr;
    // SND_PCM_NONBLOCK makes a busy device fail with -EBUSY instead of waiting for it, and leaves
    // later reads and writes non-blocking too.
    if (const int error = snd_pcm_open(&pcm, name.c_str(), direction, SND_PCM_NONBLOCK); error < 0) {
        return OpenError(error);
    }
    const MMRESULT result = SetUp(pcm, direction, format);
    if (result != MMSYSERR_NOERROR) {
        snd_pcm_close(pcm);
        pcm = nullptr;
    }
    return result;
}

AlsaPcm::AlsaPcm(snd_pcm_t* pcm, const WAVEFORMATEX& format)
    : m_pcm(pcm), m_rate(format.nSamplesPerSec), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Takes no lock, so no other thread may still be inside Poll or a stream method.
AlsaPcm::~AlsaPcm() {
    snd_pcm_close(m_pcm);
    if (m_wake >= 0) {
        close(m_wake);
    }
}

// Takes the lock itself, twice, so callers must not hold it. Returning says nothing about the
// cause: a timeout, a wake and a ready device look alike, and the caller has to try its transfer
// again.
void AlsaPcm::Poll(bool onDevice, int timeoutMs) {
    std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
    int count = 0;
    if (onDevice) {
        std::lock_guard lock(m_mutex);
        count = std::max(snd_pcm_poll_descriptors_count(m_pcm), 0);
        fds.resize(1 + static_cast<std::size_t>(count));
        count = std::max(snd_pcm_poll_descriptors(m_pcm, fds.data() + 1, static_cast<unsigned>(count)), 0);
        // Cuts off entries ALSA did not fill in; left zeroed, they would name descriptor 0.
        fds.resize(1 + static_cast<std::size_t>(count));
    }
    poll(fds.data(), fds.size(), timeoutMs);
    if ((fds[0].revents & POLLIN) != 0) {
        eventfd_t value = 0;
        // Reading resets the counter, so several Wake calls before this point end only one wait. A
        // Wake sent while nobody waits is kept for the next Poll.
        eventfd_read(m_wake, &value);
    }
    if (count > 0) {
        // Lets the plugins take in what woke the poll (dmix clears its timer here).
        std::lock_guard lock(m_mutex);
        unsigned short revents = 0;
        snd_pcm_poll_descriptors_revents(m_pcm, fds.data() + 1, static_cast<unsigned>(count), &revents);
    }
}

void AlsaPcm::Wake() {
    eventfd_write(m_wake, 1);
}

AlsaPlayback::AlsaPlayback(snd_pcm_t* pcm, const WAVEFORMATEX& format) : m_pcm(pcm, format) {}

// May take fewer frames than offered; the caller keeps the rest and offers it again.
long AlsaPlayback::Write(const BYTE* data, DWORD frames) {
    std::lock_guard lock(m_pcm.Lock());
    const snd_pcm_sframes_t written = snd_pcm_writei(m_pcm.Handle(), data, frames);
    if (written >= 0) {
        m_written += static_cast<std::uint64_t>(written);
        return static_cast<long>(written);
    }
    if (written == -EAGAIN) {
        return 0;
    }
    // An underrun (the device ran dry between two writes) or a suspend is recovered; the frames go on the next try.
    return snd_pcm_recover(m_pcm.Handle(), static_cast<int>(written), 1) == 0 ? 0 : -1;
}

std::uint64_t AlsaPlayback::Position() {
    std::lock_guard lock(m_pcm.Lock());
    snd_pcm_sframes_t delay = 0;
    // After an underrun the device reports no delay: everything written has been played.
    if (snd_pcm_delay(m_pcm.Handle(), &delay) < 0 || delay < 0) {
        delay = 0;
    }
    // Capped at m_written so that the unsigned subtraction cannot wrap. With 4800 frames written
    // and a delay of 960, the position is 3840.
    m_lastPosition = m_written - std::min<std::uint64_t>(m_written, static_cast<std::uint64_t>(delay));
    return m_lastPosition;
}

// Measures from the position that Position last stored, so call that first; an old value makes the
// wait too long. At 44100 Hz, 441 missing frames give 10 ms and 442 give 11.
void AlsaPlayback::Wait(bool wantRoom, std::uint64_t frame) {
    int timeoutMs = -1;
    if (frame != kNoFrame) {
        std::lock_guard lock(m_pcm.Lock());
        const std::uint64_t missing = frame > m_lastPosition ? frame - m_lastPosition : 0;
        // Rounded up, so that the wake-up finds the frame played.
        timeoutMs =
            static_cast<int>(std::min<std::uint64_t>((missing * 1000 + m_pcm.Rate() - 1) / m_pcm.Rate(), INT32_MAX));
    }
    m_pcm.Poll(wantRoom, timeoutMs);
}

void AlsaPlayback::Drop() {
    std::lock_guard lock(m_pcm.Lock());
    snd_pcm_drop(m_pcm.Handle());
    // A dropped PCM accepts no frames until it is prepared again.
    snd_pcm_prepare(m_pcm.Handle());
    m_written = 0;
    m_lastPosition = 0;
}

AlsaCapture::AlsaCapture(snd_pcm_t* pcm, const WAVEFORMATEX& format)
    : m_pcm(pcm, format), m_blockAlign(format.nBlockAlign), m_silence(SilenceByte(format)) {}

void AlsaCapture::Start() {
    std::lock_guard lock(m_pcm.Lock());
    // A PCM that is already running is left alone, so a second Start loses nothing.
    if (snd_pcm_state(m_pcm.Handle()) == SND_PCM_STATE_PREPARED) {
        snd_pcm_start(m_pcm.Handle());
    }
    m_running = true;
}

void AlsaCapture::Stop() {
    std::lock_guard lock(m_pcm.Lock());
    snd_pcm_drop(m_pcm.Handle());
    // Brings the PCM back to the prepared state that Start looks for; frames not yet read are
    // gone.
    snd_pcm_prepare(m_pcm.Handle());
    m_running = false;
}

long AlsaCapture::Read(BYTE* data, DWORD frames) {
    std::lock_guard lock(m_pcm.Lock());
    if (!m_running) {
        return 0;
    }
    // ALSA's "null" PCM counts frames as read without writing them: they are silence.
    std::fill_n(data, static_cast<std::size_t>(frames) * m_blockAlign, m_silence);
    const snd_pcm_sframes_t read = snd_pcm_readi(m_pcm.Handle(), data, frames);
    if (read >= 0) {
        return static_cast<long>(read);
    }
    if (read == -EAGAIN) {
        return 0;
    }
    // An overrun (nobody read in time) is recovered, and recording starts again.
    if (snd_pcm_recover(m_pcm.Handle(), static_cast<int>(read), 1) != 0) {
        return -1;
    }
    // After an overrun, recovery leaves the PCM prepared but not running.
    snd_pcm_start(m_pcm.Handle());
    return 0;
}

void AlsaCapture::Wait(DWORD frames) {
    bool running = false;
    {
        // The inner scope releases the lock before Poll, which locks the same mutex and would
        // otherwise deadlock.
        std::lock_guard lock(m_pcm.Lock());
        running = m_running;
    }
    // Only whether `frames` is zero counts; how much must be recorded is set by the period
    // threshold in SetUp. When stopped, only Wake ends the wait.
    m_pcm.Poll(running && frames != 0, -1);
}

}  // namespace plat
