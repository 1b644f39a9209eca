/*
 * Converts between 32-bit wide text and UTF-16 or UTF-8 without ever failing: what cannot be
 * converted becomes a replacement character. For UTF-8, the lead byte selects a sequence shape,
 * the continuation bytes fill in the code, and the finished code is checked before the position
 * moves on.
 */
#include "history/detail/TextConversion.h"

namespace history_detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

struct SequenceShape {
    std::size_t continuations;
    char32_t leadBits;
    char32_t smallest;  // below it the sequence is an overlong form
};

// False for bytes that cannot lead a sequence: continuation bytes 0x80 to 0xBF, and 0xF8 and
// above.
bool ShapeOf(unsigned char lead, SequenceShape& shape) {
    if ((lead & 0xE0) == 0xC0) {
        shape = {1, lead & 0x1Fu, 0x80};
    } else if ((lead & 0xF0) == 0xE0) {
        shape = {2, lead & 0x0Fu, 0x800};
    } else if ((lead & 0xF8) == 0xF0) {
        shape = {3, lead & 0x07u, 0x10000};
    } else {
        return false;
    }
    return true;
}

// Decodes the sequence at `text[at]`, moving `at` past it; a malformed sequence yields the replacement
// character and moves past its lead byte alone, so the next sequence is still read.
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    SequenceShape shape{};
    // `at` is already past the lead, so this compares the bytes left with those needed; a sequence
    // cut off by the end is never read beyond it.
    if (!ShapeOf(lead, shape) || text.size() - at < shape.continuations) {
        return kReplacement;
    }
    char32_t code = shape.leadBits;
    for (std::size_t i = 0; i < shape.continuations; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) {
            // `at` still points just after the lead, so E2 82 41 gives two replacements and then
            // "A".
            return kReplacement;
        }
        // E2 82 AC: 0x2 becomes 0x82, then 0x20AC.
        code = (code << 6) | (byte & 0x3Fu);
    }
    // C0 80 yields 0, below its smallest 0x80, and is refused as overlong.
    if (code < shape.smallest || code > kLastCodePoint || IsSurrogate(code)) {
        return kReplacement;
    }
    at += shape.continuations;
    return code;
}

}  // namespace

std::u16string WideToUtf16(std::wstring_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (const wchar_t wide : text) {
        auto c = static_cast<char32_t>(wide);
        if (c > kLastCodePoint || IsSurrogate(c)) {
            c = kReplacement;
        }
        if (c < 0x10000) {
            result.push_back(static_cast<char16_t>(c));
        } else {
            // 0x1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            c -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return result;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        result.push_back(static_cast<wchar_t>(DecodeUtf8(text, at)));
    }
    return result;
}

}  // namespace history_detail
