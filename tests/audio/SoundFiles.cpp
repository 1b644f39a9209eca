/*
 * Builds WAV and MPEG test data in memory and moves bytes between vectors and files. A WAV file is
 * put together from the inside out: FormatBody gives the body of the format chunk, Chunk wraps a
 * body with its identifier and size, and RiffWave joins finished chunks under the RIFF header.
 * Numbers are written byte by byte, so the result does not depend on the byte order of the
 * machine.
 */
#include "tests/audio/SoundFiles.h"

#include <fstream>
#include <iterator>

#include "audio/MpegFrameHeader.h"

namespace test {

namespace {

// Lowest byte first: 44100 (0xAC44) is written as 44 AC 00 00.
void Append32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void Append16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

// TALVIK_AUDIO_FIXTURES is a macro that the build must define as the folder of the fixtures.
std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(TALVIK_AUDIO_FIXTURES) / name;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the raw characters with no skipping of white space. A file that cannot be opened gives
    // an empty vector.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    // Replaces a file that already exists. The folder must be there, as the stream does not create
    // it.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Chunk(const char* id, const Bytes& body) {
    // Takes exactly four characters, so a shorter identifier needs its trailing space, as in "fmt
    // ".
    Bytes bytes(id, id + 4);
    Append32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    // The pad byte is not part of the size field: a body of 3 bytes is stored with size 3 and
    // takes 12 bytes in all.
    if (body.size() % 2 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

Bytes FormatBody(const plat::WaveFormatRecord& record) {
    const plat::WAVEFORMATEX& format = record.format;
    Bytes bytes;
    Append16(bytes, format.wFormatTag);
    Append16(bytes, format.nChannels);
    Append32(bytes, format.nSamplesPerSec);
    Append32(bytes, format.nAvgBytesPerSec);
    Append16(bytes, format.nBlockAlign);
    Append16(bytes, format.wBitsPerSample);
    // Without extra bytes the cbSize field itself is left out, which gives the 16-byte form.
    // Otherwise record.extra must hold at least cbSize bytes.
    if (format.cbSize > 0) {
        Append16(bytes, format.cbSize);
        bytes.insert(bytes.end(), record.extra.begin(), record.extra.begin() + format.cbSize);
    }
    return bytes;
}

Bytes RiffWave(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    Bytes bytes = {'R', 'I', 'F', 'F'};
    // The size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself. A
    // 16-byte format and 100 bytes of data give 4 + 24 + 108 = 136, in a file of 144 bytes.
    Append32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes PcmWave(const plat::WaveFormatRecord& format, const Bytes& data) {
    return RiffWave({Chunk("fmt ", FormatBody(format)), Chunk("data", data)});
}

Bytes MpegFrame(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const std::uint8_t header[4] = {0xFF, b1, b2, b3};
    Bytes frame(header, header + 4);
    // The frame length includes the 4 header bytes, so resizing adds only the rest. The three
    // given bytes must form a header that decodes, since the result is used unchecked.
    frame.resize(audio::DecodeMpegFrameHeader(header)->frameLength, 0);
    return frame;
}

}  // namespace test
