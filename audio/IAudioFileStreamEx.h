#pragma once

#include <cstdint>

// Positioning of a stream read from a seekable file.
class IAudioFileStreamEx {
public:
    // The file position; -1 when the file is not open.
    virtual std::int64_t Tell() const = 0;
    // Moves to an absolute position inside the audio data; false (and no move) outside it.
    virtual bool Seek(std::int64_t position) = 0;
    // Back to the start of the audio data.
    virtual bool Rewind() = 0;

protected:
    ~IAudioFileStreamEx() = default;
};
