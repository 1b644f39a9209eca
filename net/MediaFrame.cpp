/*
 * Converts the voice packet header between its bytes and its fields with shifts, so that the
 * result depends neither on the processor's byte order nor on struct padding.
 */
#include "net/MediaFrame.h"

MediaFrameHeader net::ReadMediaFrameHeader(std::span<const std::uint8_t, MediaFrameHeader::kSize> bytes) {
    // Widened before the shift, because a std::uint8_t would promote to int, where a top byte of
    // 0x80 or more shifted by 24 reaches the sign bit.
    const auto at = [&](std::size_t i, int shift) { return static_cast<std::uint32_t>(bytes[i]) << shift; };
    MediaFrameHeader header;
    // The bytes FF FF make 65535, which the cast turns into -1, so a caller has to expect a
    // negative length.
    header.cl = static_cast<std::int16_t>(at(0, 0) | at(1, 8));
    header.mid = static_cast<std::int32_t>(at(2, 0) | at(3, 8) | at(4, 16) | at(5, 24));
    header.pid = static_cast<std::uint16_t>(at(6, 0) | at(7, 8));
    return header;
}

std::size_t WriteMediaFrame(std::uint8_t* buffer, std::size_t size, std::int16_t cl, std::int32_t mid,
                            std::uint16_t pid) {
    if (buffer == nullptr || size < MediaFrameHeader::kSize) {
        return 0;
    }
    // Unsigned copies keep the bit pattern of negative values: a `mid` of -2 is written as FE FF
    // FF FF.
    const auto length = static_cast<std::uint16_t>(cl);
    const auto message = static_cast<std::uint32_t>(mid);
    const std::uint8_t header[MediaFrameHeader::kSize] = {
        static_cast<std::uint8_t>(length),        static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(message),       static_cast<std::uint8_t>(message >> 8),
        static_cast<std::uint8_t>(message >> 16), static_cast<std::uint8_t>(message >> 24),
        static_cast<std::uint8_t>(pid),           static_cast<std::uint8_t>(pid >> 8),
    };
    std::copy(std::begin(header), std::end(header), buffer);
    return MediaFrameHeader::kSize;
}
