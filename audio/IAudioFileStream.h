#pragma once

#include <cstdint>
#include <string>

#include "audio/AudioFileChunk.h"

// A stored sound read as PCM blocks of one output format. Streams hold no lock: one thread reads a stream at a
// time.
class IAudioFileStream {
public:
    // ReadBytes of seconds x the output's bytes per second, truncated.
    virtual AudioFileChunk ReadSeconds(double seconds) = 0;
    // At most `count` bytes in the output format; an empty chunk when nothing is left.
    virtual AudioFileChunk ReadBytes(std::uint32_t count) = 0;
    virtual AudioFileChunk ReadFrames(std::uint32_t frames) = 0;
    virtual CAudioFormat GetFormat() const = 0;
    // "invalid audio stream", "invalid audio format" (an output of 0 bytes per second) or empty.
    virtual std::string GetError() const = 0;
    virtual ~IAudioFileStream() = default;
    // The source has no more input.
    virtual bool IsEnd() const = 0;
    virtual bool IsValid() const { return m_valid; }

    // Reads the audio due since the previous elapsed-time read (or the construction), with 0.5 % to spare.
    AudioFileChunk ReadElapsed();

protected:
    explicit IAudioFileStream(std::wstring fileName);

    const std::wstring& FileName() const { return m_fileName; }
    void SetValid(bool valid) { m_valid = valid; }

private:
    std::uint64_t m_lastRead;
    std::wstring m_fileName;
    bool m_valid = false;
};
