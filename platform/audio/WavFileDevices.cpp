/*
 * Serves one playback and one capture device from WAV files named by environment variables.
 * Opening a device puts a FormatPipe between the file's format and the stream's. Playback pushes
 * the bytes it is given through the pipe into a WavFileWriter, which streams on the same file
 * share; capture reads the file block by block through its pipe and answers each request from the
 * converted bytes. The file must outlive its stream's last read or write, so the streams let go of
 * it only in their destructors.
 */
#include "platform/audio/WavFileDevices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/audio/ClockedStreams.h"
#include "platform/audio/FormatPipe.h"
#include "platform/audio/RiffWave.h"
#include "platform/audio/WavFileWriter.h"

namespace plat {
namespace {

constexpr std::size_t kReadBlock = 16384;

// The file a device works on; empty while its variable is unset.
std::filesystem::path FileOf(AudioFlow flow) {
    // Read anew at each call, so a listing and a later opening both go by the variable's value at
    // that moment.
    const char* path = std::getenv(flow == AudioFlow::Capture ? "TALVIK_CAPTURE_WAV" : "TALVIK_PLAYBACK_WAV");
    return path == nullptr ? std::filesystem::path() : std::filesystem::path(path);
}

class FilePlayback final : public ClockedPlaybackStream {
public:
    FilePlayback(const WAVEFORMATEX& format, std::shared_ptr<WavFileWriter> writer, std::unique_ptr<FormatPipe> pipe)
        : ClockedPlaybackStream(format), m_writer(std::move(writer)), m_pipe(std::move(pipe)) {}

    ~FilePlayback() override {
        // Settle has to run here, while Played and the members it uses still exist; in the base
        // class's destructor they would be gone. The pipe is finished after it, so that its
        // remaining bytes come last in the file.
        Settle();
        std::vector<BYTE> rest;
        m_pipe->Finish(rest);
        m_writer->Append(rest.data(), rest.size());
    }

private:
    void Played(const BYTE* data, std::size_t size) override {
        // Emptied first, so that the bytes of the block before are not written twice.
        m_converted.clear();
        m_pipe->Push(data, size, m_converted);
        m_writer->Append(m_converted.data(), m_converted.size());
    }

    std::shared_ptr<WavFileWriter> m_writer;
    std::unique_ptr<FormatPipe> m_pipe;
    std::vector<BYTE> m_converted;
};

class FileCapture final : public ClockedCaptureStream {
public:
    FileCapture(const WAVEFORMATEX& format, std::FILE* file, const RiffWaveLayout& layout,
                std::unique_ptr<FormatPipe> pipe)
        : ClockedCaptureStream(format),
          m_file(file),
          m_left(layout.dataSize),
          m_pipe(std::move(pipe)),
          m_silence(SilenceByte(format)) {
        // Moves to the first sample, wherever reading the head left the file position.
        std::fseek(m_file, static_cast<long>(layout.dataStart), SEEK_SET);
    }

    ~FileCapture() override { std::fclose(m_file); }

private:
    // Fills all of `size` in any case. When 1000 bytes are asked for and the file ends with 600
    // ready, those 600 are copied and 400 bytes of silence follow.
    void Record(BYTE* data, std::size_t size) override {
        // A loop, because one block from the file may convert to fewer bytes than are needed.
        while (m_ready.size() < size && !m_ended) {
            ReadMore();
        }
        const std::size_t count = std::min(size, m_ready.size());
        std::copy_n(m_ready.begin(), count, data);
        m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<std::ptrdiff_t>(count));
        std::fill(data + count, data + size, m_silence);
    }

    void ReadMore() {
        // Cut to the data still left, so that chunks behind the samples are not taken for sound.
        // Data of 20000 bytes is read as 16384, then 3616, and then an empty block ends it.
        std::vector<BYTE> block(static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, m_left)));
        const std::size_t read = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), m_file);
        m_left = read == 0 ? 0 : m_left - read;
        // Reached at the end of the data, and also when the file is shorter than its head says or
        // a read fails. m_ended makes sure that the pipe is finished only once.
        if (read == 0) {
            m_pipe->Finish(m_ready);
            m_ended = true;
            return;
        }
        m_pipe->Push(block.data(), read, m_ready);
    }

    std::FILE* m_file;
    std::uint64_t m_left;
    std::unique_ptr<FormatPipe> m_pipe;
    BYTE m_silence;
    std::vector<BYTE> m_ready;
    bool m_ended = false;
};

}  // namespace

std::vector<AudioDeviceEntry> WavFileDevices::ListDevices(AudioFlow flow) {
    const std::filesystem::path path = FileOf(flow);
    if (path.empty()) {
        return {};
    }
    return {{flow == AudioFlow::Capture ? kCaptureName : kPlaybackName, "WAV file " + path.string()}};
}

std::string WavFileDevices::DefaultDevice(AudioFlow) {
    return {};
}

DWORD WavFileDevices::Formats(AudioFlow, const std::string&) {
    // The pipe does the converting, so the file's own format does not limit the list; a pair it
    // cannot convert fails at opening with WAVERR_BADFORMAT.
    return kEveryStandardFormat;
}

MMRESULT WavFileDevices::OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                                      std::unique_ptr<IPlaybackStream>& stream) {
    const std::filesystem::path path = FileOf(AudioFlow::Render);
    if (name != kPlaybackName || path.empty()) {
        return MMSYSERR_BADDEVICEID;
    }
    std::shared_ptr<WavFileWriter> writer = WavFileWriter::Open(path, format);
    if (!writer) {
        return MMSYSERR_ERROR;
    }
    // A file that exists already keeps its own format, so the pipe's target is the writer's format
    // and not the one asked for.
    std::unique_ptr<FormatPipe> pipe = FormatPipe::Open(format, writer->Format());
    if (!pipe) {
        return WAVERR_BADFORMAT;
    }
    stream = std::make_unique<FilePlayback>(format, std::move(writer), std::move(pipe));
    return MMSYSERR_NOERROR;
}

MMRESULT WavFileDevices::OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                                     std::unique_ptr<ICaptureStream>& stream) {
    const std::filesystem::path path = FileOf(AudioFlow::Capture);
    if (name != kCaptureName || path.empty()) {
        return MMSYSERR_BADDEVICEID;
    }
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    // The "e" closes the file in programs started by exec.
    std::FILE* file = error ? nullptr : std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return MMSYSERR_ERROR;
    }
    const std::optional<RiffWaveLayout> layout = ReadRiffWave(file, size);
    std::unique_ptr<FormatPipe> pipe = layout ? FormatPipe::Open(layout->format, format) : nullptr;
    // The file still belongs to this function here and must be closed before returning. A file
    // that could not be read as WAV answers MMSYSERR_ERROR, one whose format cannot be converted
    // WAVERR_BADFORMAT.
    if (!pipe) {
        std::fclose(file);
        return layout ? WAVERR_BADFORMAT : MMSYSERR_ERROR;
    }
    // From here on the stream owns the file and closes it.
    stream = std::make_unique<FileCapture>(format, file, *layout, std::move(pipe));
    return MMSYSERR_NOERROR;
}

}  // namespace plat
