#include "foundation/LogText.h"

namespace log_text {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of a complete sequence, or -1 when it is malformed (bad continuation, overlong, surrogate).
long Decode(std::string_view sequence) {
    static const long kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(sequence[0]);
    long code = sequence.size() == 1 ? lead : lead & (0x7F >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        const auto next = static_cast<unsigned char>(sequence[i]);
        if ((next & 0xC0) != 0x80) {
            return -1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    const bool bad = code < kMinimum[sequence.size()] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
    return bad ? -1 : code;
}

}  // namespace

std::wstring DecodeUtf8Prefix(std::string_view bytes, std::size_t maxBytes, std::size_t& consumed) {
    std::wstring out;
    const std::size_t limit = std::min(bytes.size(), maxBytes);
    consumed = 0;
    while (consumed < limit) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[consumed]));
        if (length > 1 && consumed + length > limit && consumed + length <= bytes.size() && consumed > 0) {
            break;  // a sequence that straddles the limit starts the next chunk
        }
        if (length == 0 || consumed + length > bytes.size()) {
            out += kReplacement;
            ++consumed;
            continue;
        }
        const long code = Decode(bytes.substr(consumed, length));
        out += code < 0 ? kReplacement : static_cast<wchar_t>(code);
        consumed += code < 0 ? 1 : length;
    }
    return out;
}

}  // namespace log_text
