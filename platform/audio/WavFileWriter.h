#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/audio/WaveFormatRecord.h"

namespace plat {

// The WAV file that playback devices append to, shared by the devices open on it at one time. It keeps the
// format it was first given; the sizes in its head are set when the last device that shares it lets it go.
class WavFileWriter {
public:
    // The writer of `path`: the one open already; else the file, to append to, when it is a WAV file that ends with
    // its data; else a new file in `format`. Null when the file can be neither opened nor made.
    static std::shared_ptr<WavFileWriter> Open(const std::filesystem::path& path, const WAVEFORMATEX& format);

    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    const WaveFormatRecord& Format() const { return m_format; }
    // Appends bytes in the file's format; what would take the data past 4 GiB is dropped.
    void Append(const BYTE* data, std::size_t size);

private:
    WavFileWriter(std::FILE* file, const WaveFormatRecord& format, std::uint64_t dataStart, std::uint64_t dataSize);

    static std::shared_ptr<WavFileWriter> Create(const std::filesystem::path& path, const WAVEFORMATEX& format);

    std::mutex m_mutex;
    std::FILE* m_file;
    WaveFormatRecord m_format;
    std::uint64_t m_dataStart;
    std::uint64_t m_dataSize;
};

}  // namespace plat
