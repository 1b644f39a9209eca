#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Bytes of the receive buffer, kept as an offset so that the reference survives the buffer's growth.
struct BufferRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The header values of one received envelope as the reader keeps them; texts are cut to their limits.
struct EnvelopeHeader {
    static constexpr std::size_t kTextLimit = 256;
    static constexpr std::size_t kIdLimit = 32;
    // The largest body length before compression that a reader takes in; the header itself may announce more.
    static constexpr int kMaxIcl = 4194304;

    std::string ct, un, nw, ch, cid, rid, rt, cmd, res, mid, pid, dur;
    bool ka = false;
    bool c = false;
    int icl = 0;
    int ocl = 0;
    int cl = 0;
    BufferRange key, to, sign;
};

enum class HeaderScan {
    Incomplete,     // the bytes so far begin like a header that has not ended yet
    Complete,       // a header and its closing empty line are in the bytes
    NotAnEnvelope,  // the bytes do not begin with the magic "MB"
};

namespace net {

// Looks at the bytes received so far for a complete header: they must begin with "MB", and a header ends at
// the first "\n\n" or "\r\n\r\n" after the first byte. The end is searched from `searchFrom` on, so that a
// reader going over a growing header does not search its beginning again.
HeaderScan ScanEnvelopeHeader(std::span<const std::uint8_t> bytes, std::size_t searchFrom);

// Reads the header lines of `bytes` into `header` (reset first) and sets `bodyOffset` to the position after
// the closing empty line. Line breaks may be CR, LF or CR LF; blanks may stand around the ":". False for a
// header without its closing empty line, a line holding a key alone, a negative cl, ocl or icl, or a length too
// large to be one.
bool ParseEnvelopeHeader(std::span<const std::uint8_t> bytes, EnvelopeHeader& header, std::size_t& bodyOffset);

// Whether a text can stand as one header value: a CR, LF or NUL in it would end the line early and let the rest
// read as headers of its own (or as the end of the header).
bool IsHeaderValueText(std::string_view value);

}  // namespace net
