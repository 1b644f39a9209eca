/*
 * Plays a sound file into the audio graph: Start opens the file as a stream and gives it to a
 * fetch thread, while PlayInto opens a stream of its own and pushes blocks on the caller's thread.
 * The source and its thread share a state object with the period, the hold flags and the stop
 * event, held by shared pointer because a thread may outlive the wait for it. Start and Stop both
 * end the previous thread through StopThread.
 */
#include "audio/CAudioSourceFileWin32.h"

#include "audio/FileFetchThread.h"
#include "audio/OpenSoundFile.h"
#include "foundation/ClientLog.h"
#include "foundation/LogLevels.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr std::uint32_t kPeriodMs = 200;
constexpr plat::DWORD kThreadWaitMs = 2000;
constexpr int kPlayIntoBlockSeconds = 5;

bool IsUsable(const CAudioFormat& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2) && format.sampleRate != 0;
}

// The buffer points at the chunk's format, so the chunk must outlive the ProcessBuffer call that
// receives the buffer.
AudioBufferDesc BufferOf(const AudioFileChunk& chunk) {
    AudioBufferDesc buffer;
    buffer.data = chunk.data;
    buffer.size = chunk.length;
    buffer.format = &chunk.format;
    return buffer;
}

}  // namespace

CAudioSourceFileWin32::CAudioSourceFileWin32(CClient* client)
    : m_client(client), m_state(std::make_shared<FileFetchState>()) {}

CAudioSourceFileWin32::~CAudioSourceFileWin32() {
    Stop();
}

void CAudioSourceFileWin32::SetFile(const std::wstring& fileName, std::uint32_t bits, std::uint32_t channels,
                                    std::uint32_t rate, bool isFloat) {
    m_fileName = fileName;
    m_requested = CAudioFormat(bits, channels, rate, isFloat);
}

bool CAudioSourceFileWin32::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) {
    CAudioFormat taken = format != nullptr ? *format : CAudioFormat();
    return Start(destination, taken);
}

bool CAudioSourceFileWin32::Start(const std::weak_ptr<CAudioFilter>& destination, CAudioFormat& format) {
    if (m_fileName.empty()) {
        m_error = "empty file name";
        return false;
    }
    m_destination = destination;
    // A held source with no requested format adopts the caller's if it is usable: 16-bit mono at
    // 8000 passes, 24-bit does not. It then stays requested until SetFile changes it.
    if (m_requested == CAudioFormat() && IsUsable(format) && m_state->waitForRelease) {
        m_requested = format;
    }
    m_state->periodMs = kPeriodMs;
    std::string refusal;
    m_stream = OpenSoundFile(m_fileName, m_requested, &refusal);
    if (!m_stream) {
        m_error += "can't fetch audio from the file '" + WideToUtf8(m_fileName) + "'";
        if (!refusal.empty()) {
            m_error += " (" + refusal + ")";
        }
        return false;
    }
    // A stream can come back opened and still carry an error; it is dropped so that IsOpen says
    // false.
    if (const std::string error = m_stream->GetError(); !error.empty()) {
        m_error += error;
        m_stream.reset();
        return false;
    }
    format = m_stream->GetFormat();
    StopThread();
    // StopThread sets the event even when no thread is there to see it, so it is cleared before
    // the new thread starts.
    plat::ResetEvent(m_state->stopEvent);
    m_thread = FileFetchThread::Start(
        new FileFetchThread(m_state, m_stream, m_destination.lock(), foundation::ClientLogger(m_client)));
    return true;
}

void CAudioSourceFileWin32::Stop() {
    StopThread();
    m_state->periodMs = 0;
    m_stream.reset();
}

// A thread that does not end in time is left running on the state it shares; its handle is closed.
void CAudioSourceFileWin32::StopThread() {
    plat::SetEvent(m_state->stopEvent);
    if (m_thread != nullptr) {
        plat::WaitForSingleObject(m_thread, kThreadWaitMs);
        plat::CloseHandle(m_thread);
        m_thread = nullptr;
    }
}

void CAudioSourceFileWin32::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    m_destination = destination;
}

void CAudioSourceFileWin32::Fetch() {
    if (!m_stream) {
        return;
    }
    // The audio is read before the destination is looked up, so what falls due while there is none
    // is dropped.
    const AudioFileChunk chunk = m_stream->ReadElapsed();
    if (const std::shared_ptr<CAudioFilter> destination = m_destination.lock()) {
        destination->ProcessBuffer(BufferOf(chunk));
    }
}

bool CAudioSourceFileWin32::IsFinished() {
    // A wait of 0 only polls the handle; after Stop the handle is null and the answer is false.
    return m_thread != nullptr && plat::WaitForSingleObject(m_thread, 0) == plat::WAIT_OBJECT_0;
}

bool CAudioSourceFileWin32::PlayInto(int seconds, const std::shared_ptr<CAudioFilter>& destination,
                                     const std::shared_ptr<ISoundBufferPlayCallback>& callback) {
    if (!destination) {
        return false;
    }
    std::string refusal;
    const std::shared_ptr<IAudioFileStream> stream = OpenSoundFile(m_fileName, m_requested, &refusal);
    if (!stream) {
        LogTagToClient(m_client, L"PLAYBACK", kLogError, L"Sound file '%s' not played%s", m_fileName,
                       refusal.empty() ? std::wstring() : L": " + Utf8ToWide(refusal));
        return false;
    }
    // 12 seconds take up to three reads, at 12, 7 and 2 remaining; 0 or less takes none and still
    // returns true.
    for (int remaining = seconds; remaining > 0; remaining -= kPlayIntoBlockSeconds) {
        const AudioFileChunk chunk = stream->ReadSeconds(kPlayIntoBlockSeconds);
        if (chunk.length == 0) {
            break;
        }
        destination->Start({}, &chunk.format);
        AudioBufferDesc buffer = BufferOf(chunk);
        buffer.callback = callback;
        destination->ProcessBuffer(buffer);
    }
    return true;
}
