/*
 * Runs the loop that feeds a sound stream to an audio filter at roughly playing speed. Start hands
 * the object to a new thread, and Routine owns it until Run returns. One block is always held back
 * in m_current: FetchNext reads its successor, pushes it, then keeps the successor. The loop ends
 * on the stop event or at the end of the stream.
 */
#include "audio/FileFetchThread.h"

#include "foundation/CLogger.h"
#include "foundation/Clocks.h"
#include "foundation/StartThread.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr std::uint32_t kDefaultPeriodMs = 200;
constexpr std::uint64_t kLeadMs = 3000;
constexpr plat::DWORD kHeldWaitMs = 50;

std::uint32_t DurationMs(const AudioFileChunk& block) {
    // 6400 bytes at 32000 bytes per second last 200 ms; the product is 64-bit because length x
    // 1000 overflows 32 bits beyond about 4.2 MB.
    const std::uint32_t bytesPerSecond = block.format.GetBytesPerSecond();
    return bytesPerSecond == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{block.length} * 1000 / bytesPerSecond);
}

}  // namespace

FileFetchThread::FileFetchThread(std::shared_ptr<FileFetchState> state, std::shared_ptr<IAudioFileStream> stream,
                                 std::shared_ptr<CAudioFilter> destination, CLogger* log)
    : m_state(std::move(state)), m_stream(std::move(stream)), m_destination(std::move(destination)), m_log(log) {}

plat::HANDLE FileFetchThread::Start(FileFetchThread* fetch) {
    plat::DWORD id = 0;
    const plat::HANDLE thread = StartThread(&FileFetchThread::Routine, fetch, 0, &id);
    // Without a thread Routine never takes ownership, so the object is freed here.
    if (thread == nullptr) {
        delete fetch;
    }
    return thread;
}

plat::DWORD FileFetchThread::Routine(void* fetch) {
    const std::unique_ptr<FileFetchThread> owned(static_cast<FileFetchThread*>(fetch));
    owned->Run();
    return 0;
}

void FileFetchThread::Run() {
    if (!m_stream || !m_destination) {
        return;
    }
    m_startTick = GetTickCount64Ms();
    m_current = m_stream->ReadSeconds(static_cast<double>(PeriodMs()) / 1000);
    Log(m_log, kLogInfo, L"Audio fetching started, audio %dms", 0);
    for (;;) {
        const std::uint32_t period = PeriodMs();
        plat::DWORD wait = period / 2;
        if (m_state->waitForRelease && !m_state->released) {
            wait = kHeldWaitMs;
            // Restarting the clock while held keeps that time from counting as elapsed, which
            // would cause a burst of reads after the release.
            m_startTick = GetTickCount64Ms();
        } else if (GetTickCount64Ms() - m_startTick + kLeadMs > m_fetchedMs &&
                   !FetchNext(static_cast<double>(period) / 1000, wait)) {
            return;
        }
        if (plat::WaitForSingleObject(m_state->stopEvent, wait) == plat::WAIT_OBJECT_0) {
            return;
        }
    }
}

std::uint32_t FileFetchThread::PeriodMs() const {
    const std::uint32_t period = m_state->periodMs;
    return period == 0 ? kDefaultPeriodMs : period;
}

bool FileFetchThread::FetchNext(double blockSeconds, plat::DWORD& wait) {
    AudioFileChunk next = m_stream->ReadSeconds(blockSeconds);
    const std::uint32_t duration = DurationMs(next);
    // Pushed before the end check, so the last block is still delivered when the read after it
    // comes back empty.
    Push(m_current);
    if (next.length == 0) {
        return false;
    }
    m_current = std::move(next);
    m_fetchedMs += duration;
    Log(m_log, kLogInfo, L"Fetched %d ms of audio, real time est %d(ms)", m_fetchedMs,
        GetTickCount64Ms() - m_startTick);
    // A block shorter than the wait needs an earlier next cycle: 80 ms against a wait of 100 gives
    // 50.
    if (duration > 0 && duration < wait) {
        wait = duration / 2 + 10;
    }
    return true;
}

void FileFetchThread::Push(const AudioFileChunk& block) {
    AudioBufferDesc buffer;
    buffer.data = block.data;
    buffer.size = block.length;
    buffer.index = m_index++;
    // Points into the block, so it holds only as long as the block does.
    buffer.format = &block.format;
    m_destination->ProcessBuffer(buffer);
}
