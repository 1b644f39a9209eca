#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/CAudioSource.h"
#include "audio/FileFetchState.h"
#include "audio/IAudioFileStream.h"
#include "audio/ISoundBufferPlayCallback.h"
#include "platform/kernel/Types.h"

class CClient;

// The audio source that plays a sound file into the audio graph: a fetch thread of its own reads the stream in
// blocks paced against the clock, with a lead of up to three seconds, and pushes them to the destination; PlayInto
// pushes a file into a filter at once. The owner may hold the fetch thread until a release (the two flags).
//
// Start, Stop, PlayInto and the flags come from the owner's thread; the fetch thread calls the destination's
// ProcessBuffer on its own thread. No lock: the owner does not call Fetch while a fetch thread runs.
class CAudioSourceFileWin32 : public CAudioSource {
public:
    // The client's log hears of the fetching.
    explicit CAudioSourceFileWin32(CClient* client);
    ~CAudioSourceFileWin32() override;
    CAudioSourceFileWin32(const CAudioSourceFileWin32&) = delete;
    CAudioSourceFileWin32& operator=(const CAudioSourceFileWin32&) = delete;

    // The file and the format it is to be read in (all 0: the file's own) at the next Start.
    void SetFile(const std::wstring& fileName, std::uint32_t bits, std::uint32_t channels, std::uint32_t rate,
                 bool isFloat);
    // Opens the stream and starts a fetch thread in place of a running one; `format` receives the stream's format.
    // On failure the error text says why.
    bool Start(const std::weak_ptr<CAudioFilter>& destination, CAudioFormat& format);
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    // Ends the fetch thread, waiting up to 2000 ms for it, and releases the stream.
    void Stop() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    // Pushes the audio due since the previous pull.
    void Fetch() override;
    bool IsOpen() override { return m_stream != nullptr; }
    // A fetch thread was started and has ended.
    bool IsFinished();
    // Pushes the file's first `seconds` into `destination` in blocks of 5 s, each carrying `callback`; false when
    // there is no destination or the file cannot be opened.
    bool PlayInto(int seconds, const std::shared_ptr<CAudioFilter>& destination,
                  const std::shared_ptr<ISoundBufferPlayCallback>& callback);

    // The owner's hold: while waiting for a release that has not come, the fetch thread pushes nothing.
    void SetWaitForRelease(bool wait) { m_state->waitForRelease = wait; }
    void SetReleased(bool released) { m_state->released = released; }
    const std::string& GetError() const { return m_error; }

private:
    void StopThread();

    CClient* m_client;
    std::shared_ptr<IAudioFileStream> m_stream;
    std::weak_ptr<CAudioFilter> m_destination;
    std::wstring m_fileName;
    CAudioFormat m_requested;
    std::string m_error;
    std::shared_ptr<FileFetchState> m_state;
    plat::HANDLE m_thread = nullptr;
};
