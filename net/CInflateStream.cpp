/*
 * Inflates a complete zlib body in one call, keeping one z_stream's memory between bodies until
 * destruction.
 */
#include "net/CInflateStream.h"

#include <climits>

CInflateStream::~CInflateStream() {
    if (m_ready) {
        inflateEnd(&m_stream);
    }
}

bool CInflateStream::Prepare() {
    if (m_ready) {
        return inflateReset(&m_stream) == Z_OK;
    }
    m_ready = inflateInit(&m_stream) == Z_OK;
    return m_ready;
}

std::optional<std::size_t> CInflateStream::Inflate(std::span<const std::uint8_t> input,
                                                   std::span<std::uint8_t> output) {
    // zlib counts in uInt, so larger spans are refused before the casts below could truncate them.
    if (input.size() > UINT_MAX || output.size() > UINT_MAX || !Prepare()) {
        return std::nullopt;
    }
    m_stream.next_in = const_cast<Bytef*>(input.data());
    m_stream.avail_in = static_cast<uInt>(input.size());
    m_stream.next_out = output.data();
    m_stream.avail_out = static_cast<uInt>(output.size());
    if (inflate(&m_stream, Z_FINISH) != Z_STREAM_END) {
        return std::nullopt;
    }
    // A 100-byte output with 30 bytes left over gives 70.
    return output.size() - m_stream.avail_out;
}
