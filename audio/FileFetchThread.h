#pragma once

#include <cstdint>
#include <memory>

#include "audio/AudioFileChunk.h"
#include "audio/CAudioFilter.h"
#include "audio/FileFetchState.h"
#include "audio/IAudioFileStream.h"
#include "platform/kernel/Types.h"

class CLogger;

// The fetch thread of a file source: reads the stream in blocks of one period and pushes each block downstream one
// cycle after reading it, keeping at most three seconds ahead of the time since it started (or was released). It
// holds its own references to the shared state, the stream and the destination for its whole run.
class FileFetchThread {
public:
    FileFetchThread(std::shared_ptr<FileFetchState> state, std::shared_ptr<IAudioFileStream> stream,
                    std::shared_ptr<CAudioFilter> destination, CLogger* log);

    // Starts a thread that runs `fetch` and deletes it; null when no thread could be started (`fetch` is then
    // deleted too).
    static plat::HANDLE Start(FileFetchThread* fetch);

private:
    static plat::DWORD Routine(void* fetch);
    void Run();
    std::uint32_t PeriodMs() const;
    // One cycle while not held: reads the next block and pushes the current one. False at the end of the stream.
    bool FetchNext(double blockSeconds, plat::DWORD& wait);
    void Push(const AudioFileChunk& block);

    std::shared_ptr<FileFetchState> m_state;
    std::shared_ptr<IAudioFileStream> m_stream;
    std::shared_ptr<CAudioFilter> m_destination;
    CLogger* m_log;
    AudioFileChunk m_current;
    std::uint64_t m_startTick = 0;
    std::uint64_t m_fetchedMs = 0;
    std::uint32_t m_index = 0;
};
