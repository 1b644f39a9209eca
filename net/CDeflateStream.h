#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

// One zlib deflate stream at the default level, made on first use and reset for every next body.
class CDeflateStream {
public:
    CDeflateStream() = default;
    ~CDeflateStream();
    CDeflateStream(const CDeflateStream&) = delete;
    CDeflateStream& operator=(const CDeflateStream&) = delete;

    // Deflates `input` whole into `output`, whose room starts at the input's length and doubles whenever it
    // runs out. False when the stream cannot be made or does not end.
    bool Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output);

private:
    bool Prepare();

    z_stream m_stream{};
    bool m_ready = false;
};
