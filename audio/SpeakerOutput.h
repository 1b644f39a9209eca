#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "audio/CAcm.h"
#include "audio/SpeakerQueue.h"
#include "platform/audio/WaveDevice.h"

class CLogger;

using PlayedCallbacks = std::vector<std::shared_ptr<ISoundBufferPlayCallback>>;

// The waveOut side of a speaker: the open device and its format, a ring of headers over one data block, the frames
// written, and the play-finished callbacks waiting for the position to pass the last frame of their buffer. A
// device that refuses a format plays 44.1 kHz 16-bit stereo through a converter. Callbacks due are collected into
// the caller's list, never called here. Used under the speaker's state lock.
class SpeakerOutput {
public:
    // `owner` names the speaker in log lines; `dataEvent` is set by the device whenever a header is done.
    SpeakerOutput(unsigned headers, CLogger* log, const void* owner, plat::HANDLE dataEvent);
    ~SpeakerOutput();
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;

    bool IsOpen() const { return m_waveOut != nullptr; }
    // Opens device `deviceId` (-1: the default) in `format`, or straight at 44.1 kHz stereo with `forceCd`; false
    // when it could not be opened, the device then being closed again.
    bool Open(int deviceId, const CAudioFormat& format, bool forceCd, PlayedCallbacks& played);
    void Close(PlayedCallbacks& played);
    // Drops what the device holds and restarts its position; every pending callback is due.
    void Reset(PlayedCallbacks& played);

    // Writes the next pieces of the queue's buffers into the free headers (zeros in their place when `silent`).
    // False when no header could be written and some write failed.
    bool WriteToDevice(SpeakerQueue& queue, bool silent);
    // Collects the callbacks whose buffers the device has played.
    void CheckPlayed(PlayedCallbacks& played);

    // Whether a buffer of `format` can go to the device as it is.
    bool Matches(const CAudioFormat& format) const;
    bool IsConverting() const { return m_acm.IsOpen(); }
    bool HasPending() const { return !m_pending.empty(); }
    unsigned QueuedHeaders() const { return m_queuedHeaders; }
    unsigned FailingPasses() const { return m_failingPasses; }
    void ClearFailingPasses() { m_failingPasses = 0; }

private:
    plat::MMRESULT OpenWave(int deviceId);
    bool UseCdFormat();
    bool PrepareHeaders();
    bool WritePiece(plat::WAVEHDR& header, SpeakerQueue& queue, bool silent);
    std::uint32_t FillPiece(plat::WAVEHDR& header, const SpeakerQueue& queue, std::uint32_t chunk, bool silent);
    void TakePending(PlayedCallbacks& played, std::uint64_t upTo);

    const unsigned m_headerCount;
    CLogger* m_log;
    const void* m_owner;
    plat::HANDLE m_dataEvent;
    plat::HWAVEOUT m_waveOut = nullptr;
    plat::WAVEFORMATEX m_format;
    std::uint32_t m_pieceSize = 0;
    std::unique_ptr<plat::WAVEHDR[]> m_headers;
    std::vector<std::uint8_t> m_block;
    unsigned m_queuedHeaders = 0;
    std::uint64_t m_framesWritten = 0;
    std::multimap<std::uint64_t, std::shared_ptr<ISoundBufferPlayCallback>> m_pending;
    unsigned m_failingPasses = 0;
    CAcm m_acm;
};
