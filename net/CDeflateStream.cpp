/*
 * Deflates one body after another through a single zlib stream, which is reset between bodies, and
 * enlarges the output until the stream ends.
 */
#include "net/CDeflateStream.h"

#include <climits>

CDeflateStream::~CDeflateStream() {
    if (m_ready) {
        deflateEnd(&m_stream);
    }
}

bool CDeflateStream::Prepare() {
    if (m_ready) {
        return deflateReset(&m_stream) == Z_OK;
    }
    m_ready = deflateInit(&m_stream, Z_DEFAULT_COMPRESSION) == Z_OK;
    return m_ready;
}

bool CDeflateStream::Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output) {
    // Half of UINT_MAX is the limit because the room may be doubled once more and must still fit
    // zlib's uInt counts.
    if (input.size() > UINT_MAX / 2 || !Prepare()) {
        return false;
    }
    output.assign(input.empty() ? 1 : input.size(), 0);
    m_stream.next_in = const_cast<Bytef*>(input.data());
    m_stream.avail_in = static_cast<uInt>(input.size());
    while (true) {
        // Worked out anew each time, as the resize may have moved the buffer; total_out says how
        // much is already written.
        m_stream.next_out = output.data() + m_stream.total_out;
        m_stream.avail_out = static_cast<uInt>(output.size() - m_stream.total_out);
        const int result = deflate(&m_stream, Z_FINISH);
        if (result == Z_STREAM_END) {
            output.resize(m_stream.total_out);
            return true;
        }
        // Room left over without the end of the stream means that more room would not help.
        if ((result != Z_OK && result != Z_BUF_ERROR) || m_stream.avail_out != 0 || output.size() > UINT_MAX / 2) {
            return false;
        }
        output.resize(output.size() * 2);
    }
}
