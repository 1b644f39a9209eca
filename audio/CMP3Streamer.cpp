#include "audio/CMP3Streamer.h"

#include <array>
#include <cmath>
#include <utility>

#include "foundation/PathText.h"

using plat::BYTE;
using plat::DWORD;

namespace {

constexpr int kFramesToCheck = 4;
constexpr std::streamoff kTagHeaderSize = 10;

// Bytes of a frame without padding at this rate and bitrate, rounded.
plat::WORD BlockSize(const MpegFrameHeader& header) {
    const double slotBytes = header.layer == 1                                                        ? 48000.0
                             : header.layer == 3 && header.version != MpegFrameHeader::Version::Mpeg1 ? 72000.0
                                                                                                      : 144000.0;
    return static_cast<plat::WORD>(std::lround(slotBytes * header.bitrateKbps / header.sampleRate));
}

}  // namespace

CMP3Streamer::CMP3Streamer(std::wstring fileName, const CAudioFormat& requested)
    : CAcmStreamer(std::move(fileName), requested) {
    if (!m_file.Open(foundation::PathFromText(FileName()))) {
        return;
    }
    if (const std::optional<plat::WaveFormatRecord> format = Recognise()) {
        SetValid(true);
        SetUpConversion(*format);
    }
}

std::optional<plat::WaveFormatRecord> CMP3Streamer::Recognise() {
    if (!SkipTag()) {
        return std::nullopt;
    }
    const std::streampos start = m_file.tellg();
    if (!Sync()) {
        return std::nullopt;
    }
    const std::optional<MpegFrameHeader> first = PeekHeader();
    if (!first || !CheckFrames(*first)) {
        return std::nullopt;
    }
    m_file.clear();
    if (!m_file.seekg(start) || !Sync()) {
        return std::nullopt;
    }
    return plat::MakeMpegLayer3Format(first->channels, first->sampleRate, first->bitrateKbps, BlockSize(*first));
}

// Moves past an ID3v2 tag whose four size bytes are each below 0x80; otherwise stays at the start.
bool CMP3Streamer::SkipTag() {
    const std::streampos start = m_file.tellg();
    std::array<char, kTagHeaderSize> header;
    if (!m_file.read(header.data(), header.size())) {
        return false;
    }
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(header[i]); };
    if (header[0] == 'I' && header[1] == 'D' && header[2] == '3' && byte(6) < 0x80 && byte(7) < 0x80 &&
        byte(8) < 0x80 && byte(9) < 0x80) {
        const std::streamoff size = byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9);
        return static_cast<bool>(m_file.seekg(size, std::ios::cur));
    }
    return static_cast<bool>(m_file.seekg(start));
}

// Four frames in a row, each with a header (found by the frame sync where a position holds none), a length and
// the first frame's channels and rate.
bool CMP3Streamer::CheckFrames(const MpegFrameHeader& first) {
    for (int frame = 0; frame < kFramesToCheck; ++frame) {
        const std::optional<MpegFrameHeader> header = NextHeader();
        if (!header || header->frameLength == 0 || header->channels != first.channels ||
            header->sampleRate != first.sampleRate) {
            return false;
        }
        if (!m_file.seekg(header->frameLength, std::ios::cur)) {
            return false;
        }
    }
    return true;
}

// Reads on to a 0xFF followed by a byte of 0xF0 or above and stands on the 0xFF; false at the end of the file.
bool CMP3Streamer::Sync() {
    int previous = m_file.get();
    for (int current = m_file.get(); current != std::char_traits<char>::eof(); current = m_file.get()) {
        if (previous == 0xFF && current >= 0xF0) {
            return static_cast<bool>(m_file.seekg(-2, std::ios::cur));
        }
        previous = current;
    }
    return false;
}

// The header at the current position, which does not move; a short read leaves the file at its end.
std::optional<MpegFrameHeader> CMP3Streamer::PeekHeader() {
    std::array<char, 4> bytes;
    if (!m_file.read(bytes.data(), bytes.size()) || !m_file.seekg(-4, std::ios::cur)) {
        return std::nullopt;
    }
    return audio::DecodeMpegFrameHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

// The header at the current position, or at the next frame sync when the position holds none.
std::optional<MpegFrameHeader> CMP3Streamer::NextHeader() {
    if (std::optional<MpegFrameHeader> header = PeekHeader()) {
        return header;
    }
    if (m_file.eof() || !Sync()) {
        return std::nullopt;
    }
    return PeekHeader();
}

// Whole frames only, as many as fit.
DWORD CMP3Streamer::ReadRaw(BYTE* buffer, DWORD maximum) {
    DWORD total = 0;
    while (true) {
        const std::optional<MpegFrameHeader> header = NextHeader();
        if (!header || header->frameLength == 0 || header->frameLength > maximum - total) {
            break;
        }
        m_file.read(reinterpret_cast<char*>(buffer + total), header->frameLength);
        total += static_cast<DWORD>(m_file.gcount());
        if (!m_file) {
            break;
        }
    }
    return total;
}
