#include "platform/detail/Utf8Text.h"

namespace plat::detail {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The length of the sequence that `lead` begins and the bits it contributes; 0 for a byte that begins none.
unsigned SequenceLength(unsigned char lead, char32_t& value) {
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        value = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        value = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        value = lead & 0x07;
        return 4;
    }
    return 0;
}

// Overlong forms, surrogates and values beyond Unicode are not characters.
bool IsCharacter(char32_t value, unsigned length) {
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return value >= kSmallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

std::wstring WidenUtf8(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t value = 0;
        const unsigned length = SequenceLength(static_cast<unsigned char>(text[i]), value);
        unsigned taken = 1;
        while (length != 0 && taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            value = value << 6 | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        if (length != 0 && taken == length && IsCharacter(value, length)) {
            wide.push_back(static_cast<wchar_t>(value));
        } else {
            wide.push_back(kReplacement);
        }
        i += taken;
    }
    return wide;
}

}  // namespace plat::detail
