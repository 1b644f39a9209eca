/*
 * Converts between UTF-8, UTF-16 and wide text one code point at a time. DecodeUtf8 is the one
 * UTF-8 reader: it turns an ill-formed sequence into U+FFFD and moves forward by at least one
 * byte, which is what ends the loops of its callers. In the other direction ValidCodePoint first
 * replaces surrogates and values beyond U+10FFFF, so the encoders handle only real code points.
 */
#include "foundation/vocabulary/TextConvert.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// A code point of a wide text, or the replacement when the value names none.
char32_t ValidCodePoint(wchar_t c) {
    // Through the unsigned type a negative wchar_t becomes a huge value, and so the replacement.
    const auto code = static_cast<char32_t>(static_cast<std::uint32_t>(c));
    return code > kMaxCodePoint || IsSurrogate(code) ? kReplacement : code;
}

template <class Char>
std::basic_string_view<Char> UpToNull(std::basic_string_view<Char> text) {
    // Without a null, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find(Char{}));
}

// Lead byte facts: how many continuation bytes follow and the range allowed for the first of them, which rules
// out overlong forms, surrogates and values above U+10FFFF.
struct LeadByte {
    int continuations;
    unsigned char low;
    unsigned char high;
    char32_t bits;
};

// DecodeUtf8 handles ASCII before calling this. Of the other bytes, 0x80 to 0xC1 and 0xF5 to 0xFF
// give false: continuation bytes, leads of overlong two-byte forms, and leads of values above
// U+10FFFF.
bool ReadLead(unsigned char b, LeadByte* lead) {
    if (b >= 0xC2 && b <= 0xDF) {
        *lead = {1, 0x80, 0xBF, static_cast<char32_t>(b & 0x1F)};
    } else if (b >= 0xE0 && b <= 0xEF) {
        *lead = {2, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                 static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF), static_cast<char32_t>(b & 0x0F)};
    } else if (b >= 0xF0 && b <= 0xF4) {
        *lead = {3, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                 static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF), static_cast<char32_t>(b & 0x07)};
    } else {
        return false;
    }
    return true;
}

// Decodes one sequence starting at `*at` and moves past it; an ill-formed sequence is consumed up to the first
// byte that cannot continue it.
char32_t DecodeUtf8(std::string_view text, std::size_t* at) {
    // The caller must ensure that *at lies inside the text.
    const auto lead = static_cast<unsigned char>(text[(*at)++]);
    if (lead < 0x80) {
        return lead;
    }
    LeadByte facts{};
    if (!ReadLead(lead, &facts)) {
        return kReplacement;
    }
    char32_t code = facts.bits;
    unsigned char low = facts.low;
    unsigned char high = facts.high;
    for (int i = 0; i < facts.continuations; ++i) {
        if (*at >= text.size()) {
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(text[*at]);
        // The byte that does not fit is left to start the next sequence: E2 41 gives U+FFFD and
        // then A, while ED A0 80, an encoded surrogate, gives three U+FFFD.
        if (b < low || b > high) {
            return kReplacement;
        }
        // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (b & 0x3F);
        ++*at;
        // The narrowed range holds for the first continuation byte only.
        low = 0x80;
        high = 0xBF;
    }
    return code;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
    text = UpToNull(text);
    std::wstring wide;
    // Enough for the whole result, as every character takes at least one byte.
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        wide += static_cast<wchar_t>(DecodeUtf8(text, &at));
    }
    return wide;
}

std::wstring foundation::Utf8ToWidePrefix(std::string_view text, std::size_t maxBytes, std::size_t* consumed) {
    std::wstring wide;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at;
        const char32_t c = DecodeUtf8(text, &next);
        // A character that would pass the limit stays for the next call, but the first is taken
        // whatever its length, so a caller looping over chunks still advances: a three-byte
        // character under a limit of 2 consumes 3.
        if (next > maxBytes && at > 0) {
            break;
        }
        wide += static_cast<wchar_t>(c);
        at = next;
    }
    *consumed = at;
    return wide;
}

bool foundation::IsWellFormedUtf8(std::string_view text) {
    constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        // A real U+FFFD in the text decodes to the same value as an error, so the bytes consumed
        // tell them apart.
        if (DecodeUtf8(text, &at) == kReplacement && text.substr(start, at - start) != kEncodedReplacement) {
            return false;
        }
    }
    return true;
}

std::string WideToUtf8(std::wstring_view text) {
    text = UpToNull(text);
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text) {
        AppendUtf8(narrow, ValidCodePoint(c));
    }
    return narrow;
}

// Nulls inside the text are converted too, unlike in WideToUtf8.
std::u16string foundation::WideToUtf16(std::wstring_view text) {
    std::u16string utf16;
    utf16.reserve(text.size());
    for (const wchar_t c : text) {
        const char32_t code = ValidCodePoint(c);
        if (code < 0x10000) {
            utf16 += static_cast<char16_t>(code);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            utf16 += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return utf16;
}

std::wstring foundation::Utf16ToWide(std::u16string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool pairs =
            unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pairs) {
            // The increment skips the low half, used up here; D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else {
            wide += static_cast<wchar_t>(IsSurrogate(unit) ? kReplacement : unit);
        }
    }
    return wide;
}

std::string foundation::WideToUtf16LeBytes(std::wstring_view text) {
    std::string bytes;
    for (const char16_t unit : foundation::WideToUtf16(text)) {
        // Low byte first whatever the machine's own order: U+20AC gives AC 20.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string IntToString(int value) {
    return std::to_string(value);
}

std::wstring FormatInt(int value) {
    return std::to_wstring(value);
}
