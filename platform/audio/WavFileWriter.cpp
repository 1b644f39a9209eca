/*
 * Keeps a process-wide table of the writers in use, by path, so that devices playing to one file
 * share a writer. Open searches the table, then tries to continue the existing file, then makes a
 * new one, all under the table's lock, so two openings at once do not each make a writer. Append
 * has a lock of its own for each writer, and the destructor brings the sizes in the head up to
 * date.
 */
#include "platform/audio/WavFileWriter.h"

#include <map>
#include <optional>
#include <system_error>

#include "platform/audio/RiffWave.h"
#include "platform/system/Files.h"

namespace plat {
namespace {

struct Writers {
    std::mutex mutex;
    // Weak, so that the table does not keep a file open once its last device is gone.
    std::map<std::filesystem::path, std::weak_ptr<WavFileWriter>> open;
};

Writers& TheWriters() {
    static auto* writers = new Writers;
    return *writers;
}

}  // namespace

std::shared_ptr<WavFileWriter> WavFileWriter::Open(const std::filesystem::path& path, const WAVEFORMATEX& format) {
    Writers& writers = TheWriters();
    std::lock_guard lock(writers.mutex);
    if (auto writer = writers.open[path].lock()) {
        return writer;
    }
    std::shared_ptr<WavFileWriter> writer;
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (!error) {
        if (std::FILE* file = OpenPrivateFile(path, "r+b")) {
            const std::optional<RiffWaveLayout> layout = ReadRiffWave(file, size);
            // New samples can only follow the old ones if nothing stands behind the data: a start
            // of 44 and 1000 bytes of data need a file of exactly 1044 bytes.
            if (layout && layout->dataStart + layout->dataSize == size) {
                writer.reset(new WavFileWriter(file, layout->format, layout->dataStart, layout->dataSize));
            } else {
                std::fclose(file);
            }
        }
    }
    if (!writer) {
        writer = Create(path, format);
    }
    writers.open[path] = writer;
    return writer;
}

std::shared_ptr<WavFileWriter> WavFileWriter::Create(const std::filesystem::path& path, const WAVEFORMATEX& format) {
    std::FILE* file = OpenPrivateFile(path, "w+b");
    if (file == nullptr) {
        return nullptr;
    }
    // The data size is 0 until the destructor sets it; a returned start of 0 means that the head
    // could not be written.
    const std::uint64_t dataStart = WriteRiffWaveHead(file, format, 0);
    if (dataStart == 0) {
        std::fclose(file);
        return nullptr;
    }
    return std::shared_ptr<WavFileWriter>(new WavFileWriter(file, format, dataStart, 0));
}

WavFileWriter::WavFileWriter(std::FILE* file, const WaveFormatRecord& format, std::uint64_t dataStart,
                             std::uint64_t dataSize)
    : m_file(file), m_format(format), m_dataStart(dataStart), m_dataSize(dataSize) {}

WavFileWriter::~WavFileWriter() {
    SetRiffWaveSizes(m_file, m_dataStart, static_cast<std::uint32_t>(m_dataSize));
    std::fclose(m_file);
}

void WavFileWriter::Append(const BYTE* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    // Start and data together stay within 32 bits. With a start of 44 and 4294967000 bytes of data
    // the room is 251, so an append of 1000 bytes writes 251.
    const std::uint64_t room = UINT32_MAX - m_dataStart - m_dataSize;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
    if (std::fseek(m_file, static_cast<long>(m_dataStart + m_dataSize), SEEK_SET) == 0) {
        // Counts only the bytes fwrite took, so the next append continues right behind them.
        m_dataSize += std::fwrite(data, 1, count, m_file);
    }
}

}  // namespace plat
