/*
 * Reads wave formats from little-endian bytes and builds PCM and MPEG Layer-3 ones from their
 * parameters. Fields are put together byte by byte at fixed offsets, so neither the host's byte
 * order nor struct padding matters. Parsing first copies its input into a zero-filled buffer of
 * fixed size, which lets the field reads go without bounds checks. The sub-format lookup then
 * trusts cbSize to tell how much of the extra bytes is real.
 */
#include "platform/audio/WaveFormatRecord.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr std::size_t kSubFormatOffset = 6;  // within the extra bytes, after valid bits and channel mask

WORD ReadWord(const BYTE* at) {
    return static_cast<WORD>(at[0] | at[1] << 8);
}

DWORD ReadDword(const BYTE* at) {
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
           static_cast<DWORD>(at[3]) << 24;
}

void WriteWord(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void WriteDword(BYTE* at, DWORD value) {
    WriteWord(at, static_cast<WORD>(value));
    WriteWord(at + 2, static_cast<WORD>(value >> 16));
}

}  // namespace

const SubFormat KSDATAFORMAT_SUBTYPE_PCM = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const SubFormat KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WaveFormatRecord ParseWaveFormat(const BYTE* bytes, std::size_t size) {
    std::array<BYTE, kWaveFormatBasicSize + kExtensibleExtraSize> padded{};
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0) {
        std::memcpy(padded.data(), bytes, std::min(size, padded.size()));
    }
    WaveFormatRecord record;
    WAVEFORMATEX& format = record.format;
    format.wFormatTag = ReadWord(&padded[0]);
    format.nChannels = ReadWord(&padded[2]);
    format.nSamplesPerSec = ReadDword(&padded[4]);
    format.nAvgBytesPerSec = ReadDword(&padded[8]);
    format.nBlockAlign = ReadWord(&padded[12]);
    format.wBitsPerSample = ReadWord(&padded[14]);
    const std::size_t present = size > kWaveFormatBasicSize ? size - kWaveFormatBasicSize : 0;
    // A 30-byte input that claims 22 extra bytes has only 12 after the basic 18, so cbSize becomes
    // 12. With 16 bytes the size field itself is padding and reads 0. A cbSize above 22 survives
    // if the bytes are there, though only the first 22 are copied.
    format.cbSize = static_cast<WORD>(std::min<std::size_t>(ReadWord(&padded[16]), present));
    std::copy_n(&padded[kWaveFormatBasicSize], std::min<std::size_t>(format.cbSize, kExtensibleExtraSize),
                record.extra.begin());
    return record;
}

WAVEFORMATEX MakePcmFormat(WORD bits, WORD channels, DWORD rate) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // 12-bit mono gives (12 + 7) / 8 = 2 bytes; 24-bit stereo gives 55 / 8 = 6, which at 44100 Hz
    // makes 264600 bytes per second.
    format.nBlockAlign = static_cast<WORD>((bits * channels + 7) / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

WaveFormatRecord MakeMpegLayer3Format(WORD channels, DWORD rate, DWORD bitrateKbps, WORD blockSize) {
    WaveFormatRecord record;
    WAVEFORMATEX& format = record.format;
    format.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    // One kilobit per second is 125 bytes per second, so 128 kbps gives 16000.
    format.nAvgBytesPerSec = bitrateKbps * 125;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 0;
    format.cbSize = kMpegLayer3ExtraSize;
    WriteWord(&record.extra[0], 1);  // MPEG
    WriteDword(&record.extra[2], 0);
    WriteWord(&record.extra[6], blockSize);
    WriteWord(&record.extra[8], 1);  // frames per block
    WriteWord(&record.extra[10], 0);
    return record;
}

const BYTE* ExtensibleSubFormat(const WaveFormatRecord& record) {
    // The sub-format takes bytes 6 to 21 of the extra ones, so all 22 must be present. The
    // returned pointer leads into the record and lasts no longer than it.
    if (record.format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || record.format.cbSize < kExtensibleExtraSize) {
        return nullptr;
    }
    return &record.extra[kSubFormatOffset];
}

}  // namespace plat
