/*
 * Records from a waveIn device on a capture job that loops for the life of the object. Opening
 * prepares the headers and resumes the job; a pass copies or resamples the finished headers under
 * the state lock, gives them back to the device, then pushes the audio with the lock released.
 * Three events drive the job: capture for finished audio, run for leaving the idle state, idle for
 * telling Pause that it rests. Threads that wait for the job must not hold the state lock, since a
 * pass needs it. A refused header leads to a close and reopening, whose failure is reported to the
 * client.
 */
#include "audio/CAudioSourceMicWin32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/SoundSystemLog.h"
#include "client/CClient.h"
#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/audio/WaveIn.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

namespace {

constexpr std::uint32_t kMinBufferSize = 128;
constexpr plat::DWORD kPauseWaitMs = 5000;
// The compact disc format every device takes.
const plat::WAVEFORMATEX kCdFormat = plat::MakePcmFormat(16, 2, 44100);

plat::WAVEFORMATEX EmptyPcmFormat() {
    plat::WAVEFORMATEX pcm;
    pcm.wFormatTag = plat::WAVE_FORMAT_PCM;
    return pcm;
}

bool SameFormat(const plat::WAVEFORMATEX& open, const CAudioFormat& format) {
    return open.nChannels == format.channels && open.nSamplesPerSec == format.sampleRate &&
           open.wBitsPerSample == format.bitsPerSample;
}

const wchar_t* TrueOrFalse(bool value) {
    return value ? L"true" : L"false";
}

}  // namespace

CAudioSourceMicWin32::CAudioSourceMicWin32(CClient* client, std::weak_ptr<IMessageTraffic> traffic)
    : m_client(client),
      m_log(client != nullptr ? client->GetLog() : nullptr),
      m_traffic(std::move(traffic)),
      m_captureEvent(plat::CreateEvent(false, false)),
      m_runEvent(plat::CreateEvent(false, false)),
      m_idleEvent(plat::CreateEvent(true, false)),
      m_requested(EmptyPcmFormat()),
      m_deviceFormat(EmptyPcmFormat()),
      m_resampler(client),
      m_executor(std::make_unique<ASYNC::CAsyncExecutor>(m_log)) {
    audio::RouteSoundSystemLog();
    m_executor->Start();
    m_executor->Post(
        std::make_shared<ASYNC::CSimpleCall<CAudioSourceMicWin32>>(this, &CAudioSourceMicWin32::CaptureLoop));
    // Once the idle event is set, the loop has stored its thread id, which Pause compares with the
    // caller's.
    plat::WaitForSingleObject(m_idleEvent, plat::INFINITE);
}

CAudioSourceMicWin32::~CAudioSourceMicWin32() {
    Stop();
    // Set before the second Pause, whose events wake the loop from its idle wait; the loop then
    // sees the flag and ends instead of waiting again, so the executor can be joined. The handles
    // are closed last because the loop uses them.
    m_stopping = true;
    Pause();
    // Waits for the thread, which ends with the job.
    m_executor->Stop(true);
    plat::CloseHandle(m_captureEvent);
    plat::CloseHandle(m_runEvent);
    plat::CloseHandle(m_idleEvent);
}

bool CAudioSourceMicWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    THREAD_MISC::CGuard guard(m_stateLock);
    m_destination = destination;
    return OpenDevice(format != nullptr ? *format : CAudioFormat(m_requested));
}

void CAudioSourceMicWin32::Stop() {
    // Comes before the lock: a pass in progress needs the state lock to finish, so waiting for it
    // with the lock held would run into the time limit.
    Pause();
    THREAD_MISC::CGuard guard(m_stateLock);
    CloseDevice();
}

void CAudioSourceMicWin32::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    THREAD_MISC::CGuard guard(m_stateLock);
    m_destination = destination;
}

bool CAudioSourceMicWin32::IsOpen() {
    THREAD_MISC::CGuard guard(m_stateLock);
    return m_waveIn != nullptr;
}

void CAudioSourceMicWin32::SetDevice(const CAudioDevice& device, int buffersPerSecond) {
    const auto clamped =
        static_cast<unsigned>(std::clamp<int>(buffersPerSecond, kMinBuffersPerSecond, kMaxBuffersPerSecond));
    {
        THREAD_MISC::CGuard guard(m_stateLock);
        // With the device closed or unchanged the settings are just stored; a new buffer rate then
        // counts from the next opening.
        if (m_waveIn == nullptr || device.Equals(m_device)) {
            m_device = device;
            m_buffersPerSecond = clamped;
            return;
        }
    }
    Stop();
    THREAD_MISC::CGuard guard(m_stateLock);
    m_device = device;
    m_buffersPerSecond = clamped;
    // Start takes the state lock again while it is held here, so the lock must be re-entrant.
    Start(m_destination, nullptr);
}

void CAudioSourceMicWin32::SetFormat(const CAudioFormat& format) {
    THREAD_MISC::CGuard guard(m_stateLock);
    // While the device is open, m_requested describes the audio being pushed, so a new format is
    // ignored rather than stored for later.
    if (m_waveIn == nullptr) {
        m_requested = format.ToWaveFormat();
    }
}

CAudioFormat CAudioSourceMicWin32::GetFormat() {
    THREAD_MISC::CGuard guard(m_stateLock);
    return CAudioFormat(m_requested);
}

std::shared_ptr<CAudioFilter> CAudioSourceMicWin32::GetDestination() {
    THREAD_MISC::CGuard guard(m_stateLock);
    return m_destination.lock();
}

void CAudioSourceMicWin32::Pause() {
    Halt();
    // The capture thread itself gets here through Reopen and Stop; it must not wait, as it alone
    // sets the idle event. Other callers wait up to 5 s, then log and carry on.
    if (plat::GetCurrentThreadId() != m_captureThread &&
        plat::WaitForSingleObject(m_idleEvent, kPauseWaitMs) != plat::WAIT_OBJECT_0) {
        Log(m_log, kLogError, L"CAudioSourceMicWin32::Pause has failed to finish in time");
    }
}

void CAudioSourceMicWin32::Halt() {
    THREAD_MISC::CGuard guard(m_controlLock);
    m_paused = true;
    // Both waits of the loop are woken: the capture event ends the wait for audio, the run event
    // the idle one. A job already idle wakes, finds itself paused and goes idle again.
    plat::SetEvent(m_captureEvent);
    plat::SetEvent(m_runEvent);
}

void CAudioSourceMicWin32::Resume() {
    THREAD_MISC::CGuard guard(m_controlLock);
    m_paused = false;
    plat::SetEvent(m_runEvent);
}

void CAudioSourceMicWin32::SetFirstSequenceNumber(std::uint32_t first) {
    THREAD_MISC::CGuard guard(m_stateLock);
    m_firstSequenceNumber = first;
}

// The byte rate divided by the buffers per second, at least 128, rounded up to whole frames.
// 16-bit stereo at 44100 has 176400 bytes a second; 16 buffers a second give 11025, which becomes
// 11028 with 4-byte frames. 16-bit mono at 8000 and 200 buffers gives 80, raised to 128.
// buffersPerSecond must not be 0.
std::uint32_t CAudioSourceMicWin32::GetBufferSize(const plat::WAVEFORMATEX& format, unsigned buffersPerSecond) {
    if (format.nBlockAlign == 0) {
        return 0;
    }
    const double size = std::max(static_cast<double>(format.nAvgBytesPerSec) * 1000 / buffersPerSecond / 1000,
                                 static_cast<double>(kMinBufferSize));
    const auto whole = static_cast<std::uint64_t>(std::ceil(size));
    const std::uint64_t align = format.nBlockAlign;
    return static_cast<std::uint32_t>((whole + align - 1) / align * align);
}

// Runs under the state lock.
bool CAudioSourceMicWin32::OpenDevice(const CAudioFormat& format) {
    if (!IsTakenFormat(format)) {
        return false;
    }
    if (m_waveIn != nullptr) {
        // A device already open in this format is kept with its headers; another format closes it
        // first.
        if (SameFormat(m_requested, format)) {
            return true;
        }
        CloseDevice();
    }
    m_requested = format.ToWaveFormat();
    m_deviceFormat = m_requested;
    m_bufferSize = GetBufferSize(m_requested, m_buffersPerSecond);
    const auto deviceId = m_device.id < 0 ? plat::WAVE_MAPPER : static_cast<plat::UINT>(m_device.id);
    LogDeviceCaps(deviceId);

    // Starting from the bad-format result sends a forced compat mode straight to the fallback
    // below; other errors, such as a device in use, do not reach it.
    plat::MMRESULT result = plat::WAVERR_BADFORMAT;
    if (ForceCdFormat()) {
        Log(m_log, kLogInfo, L"Forced audio compat mode (+resampling)");
    } else {
        result = OpenWave(deviceId, m_requested, plat::CALLBACK_EVENT);
        if (result != plat::MMSYSERR_NOERROR) {
            Log(m_log, kLogError, L"Failed waveInOpen(%u,%u,%u), result 0x%08X(GLE 0x%08X)", m_requested.nSamplesPerSec,
                m_requested.wBitsPerSample, m_requested.nChannels, result, plat::GetLastError());
        }
    }
    if (result == plat::WAVERR_BADFORMAT) {
        result = OpenAtCdFormat(deviceId);
    }
    if (result != plat::MMSYSERR_NOERROR) {
        Log(m_log, kLogError, L"FAILURE: waveInOpen(%u,%u,%u) returned 0x%08X, unable to continue",
            m_deviceFormat.nSamplesPerSec, m_deviceFormat.wBitsPerSample, m_deviceFormat.nChannels, result);
        FailOpening();
        return false;
    }
    if (!PrepareHeaders()) {
        FailOpening();
        return false;
    }
    const bool started = StartDevice();
    Resume();
    return started;
}

// As Stop, but without waiting for the capture job, which may be waiting for the state lock that the opening holds;
// it finds the device closed when it gets the lock.
void CAudioSourceMicWin32::FailOpening() {
    Halt();
    CloseDevice();
}

// A format whose frames or byte rate are 0 or do not fit the device's format record is refused before any
// device is asked, so that no buffer size of 0 or beyond the byte rate's range comes of it.
bool CAudioSourceMicWin32::IsTakenFormat(const CAudioFormat& format) {
    const std::uint64_t bytesPerSecond =
        std::uint64_t{format.bitsPerSample / 8} * format.sampleRate * std::uint64_t{format.channels};
    const std::uint64_t blockAlign = std::uint64_t{format.bitsPerSample} * format.channels / 8;
    // The frame size is bounded before it is multiplied by the rate, so the 64-bit product cannot
    // wrap into a small value that passes. Fewer than 8 bits count as 0 bytes by the integer
    // division and are refused too.
    if (bytesPerSecond != 0 && format.bitsPerSample <= UINT16_MAX && format.channels <= UINT16_MAX &&
        blockAlign <= UINT16_MAX && blockAlign * format.sampleRate <= UINT32_MAX) {
        return true;
    }
    Log(m_log, kLogError, L"Failed to open audio device, invalid format (%u,%u,%u,%u)", format.sampleRate,
        format.bitsPerSample, format.channels, bytesPerSecond);
    return false;
}

void CAudioSourceMicWin32::LogDeviceCaps(plat::UINT deviceId) {
    plat::WAVEINCAPSW caps;
    const plat::MMRESULT result = plat::waveInGetDevCapsW(deviceId, &caps, sizeof caps);
    if (result != plat::MMSYSERR_NOERROR) {
        Log(m_log, kLogError, L"Failed waveInGetDevCaps(%u,%u), result 0x%08X", deviceId, 80u, result);
        return;
    }
    Log(m_log, kLogInfo,
        L"Audio device parameters: id %u, formats 0x%08X, channels %u, number of buffers %u, number of devices %u",
        deviceId, caps.dwFormats, caps.wChannels, m_buffersPerSecond, plat::waveInGetNumDevs());
    // The masks take alternate bits for mono and stereo: formats 0x5 report mono and 16 bits but
    // no stereo, since 0x5 & 0xAAA is 0.
    Log(m_log, kLogInfo, L"Support mono: %s, support stereo: %s, support 16bps: %s",
        TrueOrFalse((caps.dwFormats & 0x555) != 0), TrueOrFalse((caps.dwFormats & 0xAAA) != 0),
        TrueOrFalse((caps.dwFormats & 0xCCC) != 0));
}

plat::MMRESULT CAudioSourceMicWin32::OpenWave(plat::UINT deviceId, const plat::WAVEFORMATEX& format,
                                              plat::DWORD flags) {
    return plat::waveInOpen(&m_waveIn, deviceId, &format, reinterpret_cast<plat::DWORD_PTR>(m_captureEvent), 0, flags);
}

// The device records 44.1 kHz 16-bit stereo, resampled to the format asked for.
plat::MMRESULT CAudioSourceMicWin32::OpenAtCdFormat(plat::UINT deviceId) {
    m_deviceFormat = kCdFormat;
    Log(m_log, kLogError, L"Retrying waveInOpen(%u,%u,%u)", kCdFormat.nSamplesPerSec, kCdFormat.wBitsPerSample,
        kCdFormat.nChannels);
    // The byte rate has changed with the format: at 50 buffers a second, 320 bytes for 16-bit mono
    // at 8000 become 3528 here.
    m_bufferSize = GetBufferSize(m_deviceFormat, m_buffersPerSecond);
    const plat::MMRESULT result = OpenWave(deviceId, m_deviceFormat, plat::CALLBACK_EVENT | plat::WAVE_FORMAT_DIRECT);
    if (result != plat::MMSYSERR_NOERROR) {
        Log(m_log, kLogError, L"Failed waveInOpen(%u,%u,%u) 2nd chance, result 0x%08X(GLE 0x%08X)",
            m_deviceFormat.nSamplesPerSec, m_deviceFormat.wBitsPerSample, m_deviceFormat.nChannels, result,
            plat::GetLastError());
    }
    // Set up even when the opening failed; CloseDevice, called on that path, stops it again.
    m_resampler.Init(m_deviceFormat, CAudioFormat(m_requested));
    return result;
}

bool CAudioSourceMicWin32::PrepareHeaders() {
    plat::waveInReset(m_waveIn);
    // One header for each buffer of a second, so together they hold at least one second of audio.
    m_headers.Allocate(m_buffersPerSecond, m_bufferSize);
    unsigned prepared = 0;
    for (unsigned i = 0; i < m_headers.Count(); ++i) {
        const plat::MMRESULT result = plat::waveInPrepareHeader(m_waveIn, &m_headers[i], sizeof(plat::WAVEHDR));
        if (result == plat::MMSYSERR_NOERROR) {
            ++prepared;
        } else {
            Log(m_log, kLogError, L"Failed waveInPrepareHeader(%u), result 0x%08X", m_headers.BufferSize(), result);
        }
    }
    // One prepared header is enough to go on; those refused are logged.
    return prepared != 0;
}

// The headers go to the device at the capture job's first pass, which finds them all done and empty.
bool CAudioSourceMicWin32::StartDevice() {
    if (m_waveIn == nullptr || m_headers.BufferSize() == 0 || m_headers.Count() == 0) {
        return false;
    }
    m_headers.Restart(m_firstSequenceNumber);
    m_headers.NumberAll();
    const plat::MMRESULT result = plat::waveInStart(m_waveIn);
    if (result != plat::MMSYSERR_NOERROR) {
        Log(m_log, kLogError, L"Failed waveInStart(%u,%u,%u,%u,%u), result 0x%08X", m_deviceFormat.nSamplesPerSec,
            m_deviceFormat.wBitsPerSample, m_deviceFormat.nChannels, m_headers.Counter(),
            m_headers.Counter() * m_headers.BufferSize(), result);
        return false;
    }
    // The device has no buffers yet and so nothing to signal; setting the event by hand starts the
    // pass that queues them.
    plat::SetEvent(m_captureEvent);
    return true;
}

// Runs under the state lock.
void CAudioSourceMicWin32::CloseDevice() {
    m_resampler.Stop();
    if (m_waveIn != nullptr) {
        plat::waveInStop(m_waveIn);
        // The reset makes the device give back its buffers, without which waveInClose refuses to
        // close; the header memory is freed after that, when the device no longer writes to it.
        plat::waveInReset(m_waveIn);
        plat::waveInClose(m_waveIn);
        m_waveIn = nullptr;
    }
    m_headers.Free();
    m_bufferSize = 0;
    plat::ResetEvent(m_captureEvent);
    m_headers.Restart(0);
}

// Also called with the state lock held. Code that holds the control lock takes no other lock, and
// must not, so that the order stays state lock first.
bool CAudioSourceMicWin32::IsPaused() {
    THREAD_MISC::CGuard guard(m_controlLock);
    return m_paused;
}

bool CAudioSourceMicWin32::ForceCdFormat() const {
    const std::shared_ptr<CUserSettingsWin32> settings = m_client != nullptr ? m_client->GetSettings() : nullptr;
    return settings && settings->GetForceCDFmt();
}

void CAudioSourceMicWin32::CaptureLoop() {
    m_captureThread = plat::GetCurrentThreadId();
    while (!m_stopping) {
        plat::SetEvent(m_idleEvent);
        plat::WaitForSingleObject(m_runEvent, plat::INFINITE);
        plat::ResetEvent(m_idleEvent);
        while (!IsPaused() && !m_stopping) {
            plat::WaitForSingleObject(m_captureEvent, plat::INFINITE);
            std::vector<AudioHeaderDesc> captured;
            bool recovered = true;
            {
                THREAD_MISC::CGuard guard(m_stateLock);
                recovered = CaptureBatch(captured);
            }
            // Pushed after the lock is released, so a slow destination does not hold up the
            // methods that need the lock.
            for (const AudioHeaderDesc& data : captured) {
                PushCaptured(data);
            }
            if (!recovered) {
                ReportFailure();
            }
        }
    }
    // The last round left the idle event reset, so a Pause during shutdown could otherwise wait
    // for its full limit.
    plat::SetEvent(m_idleEvent);
}

// Runs under the state lock. Once paused or stopping, every header comes back and none goes to the device again.
bool CAudioSourceMicWin32::CaptureBatch(std::vector<AudioHeaderDesc>& captured) {
    if (m_waveIn == nullptr) {
        return true;
    }
    if (IsPaused() || m_stopping) {
        plat::waveInReset(m_waveIn);
    }
    const std::vector<unsigned> done = m_headers.DoneInRecordingOrder();
    for (unsigned position = 0; position < done.size(); ++position) {
        plat::WAVEHDR& header = m_headers[done[position]];
        // Taken before Requeue, which clears the byte count and lets the device write over the
        // buffer.
        AudioHeaderDesc recorded = TakeRecorded(header);
        bool recovered = true;
        // A false result means the headers were freed and perhaps allocated anew, so neither
        // `header` nor the rest of `done` may be used. What earlier headers gave stays in
        // `captured` and is still pushed.
        if (!Requeue(header, position, recovered)) {
            return recovered;
        }
        if (!recorded.IsEmpty()) {
            captured.push_back(std::move(recorded));
        }
    }
    return true;
}

// Audio recorded while no destination is set is dropped; the header still goes back to the device.
AudioHeaderDesc CAudioSourceMicWin32::TakeRecorded(plat::WAVEHDR& header) {
    if (m_destination.expired() || header.dwBytesRecorded == 0) {
        return {};
    }
    if (m_resampler.IsReady()) {
        return m_resampler.Process(header.lpData, header.dwBytesRecorded);
    }
    // A copy, because the header's buffer goes back to the device before the audio is pushed.
    AudioHeaderDesc copy;
    copy.data = std::make_shared<std::uint8_t[]>(header.dwBytesRecorded);
    copy.length = header.dwBytesRecorded;
    std::memcpy(copy.data.get(), header.lpData, header.dwBytesRecorded);
    return copy;
}

bool CAudioSourceMicWin32::Requeue(plat::WAVEHDR& header, unsigned position, bool& recovered) {
    header.dwBytesRecorded = 0;
    // Advance uses the number up only when the device takes the header, so a refused one leaves no
    // gap.
    header.dwUser = m_headers.NextNumber();
    header.dwBufferLength = m_headers.BufferSize();
    header.dwFlags &= ~plat::WHDR_DONE;
    if (m_waveIn == nullptr || IsPaused() || m_stopping) {
        return true;
    }
    const plat::MMRESULT result = plat::waveInAddBuffer(m_waveIn, &header, sizeof(plat::WAVEHDR));
    if (result == plat::MMSYSERR_NOERROR) {
        m_headers.Advance();
        return true;
    }
    Log(m_log, kLogError, L"Failed waveInAddBuffer(%u,%u), result 0x%08X", position, m_headers.BufferSize(), result);
    header.dwFlags |= plat::WHDR_DONE;
    // Frees the headers, `header` among them, so nothing may touch it afterwards.
    recovered = Reopen();
    return false;
}

// One close and reopen after the device refused a header; when the reopening fails, capture stops.
bool CAudioSourceMicWin32::Reopen() {
    CloseDevice();
    // Cleared so that the log line below does not show an error from before the reopening.
    plat::SetLastError(0);
    const bool reopened = OpenDevice(CAudioFormat(m_requested));
    Log(m_log, reopened ? kLogInfo : kLogError, L"Capture device restart=>%u, 0x%08X", reopened ? 1u : 0u,
        plat::GetLastError());
    if (!reopened) {
        // Runs on the capture thread with the state lock held, so Pause does not wait here; it
        // leaves the loop paused.
        Stop();
        Log(m_log, kLogError, L"Capture device has failed to recover");
    }
    return reopened;
}

void CAudioSourceMicWin32::PushCaptured(const AudioHeaderDesc& data) {
    // Looked up for each buffer, so a changed destination takes effect with the next one; the
    // shared pointer keeps it alive during the push.
    const std::shared_ptr<CAudioFilter> destination = GetDestination();
    if (!destination) {
        return;
    }
    // The requested format, not the device's: a fallback recording has been resampled to it by
    // now. The buffer points at this local copy, which lasts only until this method returns.
    const CAudioFormat format = GetFormat();
    AudioBufferDesc buffer;
    buffer.data = data.data;
    buffer.size = data.length;
    buffer.format = &format;
    destination->ProcessBuffer(buffer);
}

// Called on the capture thread after the state lock is released, so that the manager and the controller may call
// the microphone again.
void CAudioSourceMicWin32::ReportFailure() {
    if (const std::shared_ptr<IMessageTraffic> traffic = m_traffic.lock()) {
        traffic->StopAllMessagesOut();
    }
    if (m_client != nullptr) {
        m_client->OnMicError(true);
    }
}
