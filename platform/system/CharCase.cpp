#include "platform/system/CharCase.h"

#include <locale.h>
#include <wctype.h>

namespace plat {
namespace {

// The C library knows Unicode's case mappings and classes only in a UTF-8 locale; C.UTF-8 is the one every Debian
// system has. Without it only ASCII letters count as letters.
locale_t UnicodeCtype() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

bool IsAsciiUpper(wchar_t c) {
    return c >= L'A' && c <= L'Z';
}

bool IsAsciiLower(wchar_t c) {
    return c >= L'a' && c <= L'z';
}

}  // namespace

void CharUpperW(std::wstring& text) {
    const locale_t locale = UnicodeCtype();
    for (wchar_t& c : text) {
        if (locale != locale_t{}) {
            c = static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), locale));
        } else if (IsAsciiLower(c)) {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
}

bool IsCharAlphaW(wchar_t c) {
    const locale_t locale = UnicodeCtype();
    return locale != locale_t{} ? ::iswalpha_l(static_cast<wint_t>(c), locale) != 0
                                : IsAsciiUpper(c) || IsAsciiLower(c);
}

bool IsCharAlphaNumericW(wchar_t c) {
    return IsCharAlphaW(c) || IsCharDigitW(c);
}

bool IsCharUpperW(wchar_t c) {
    const locale_t locale = UnicodeCtype();
    return locale != locale_t{} ? ::iswupper_l(static_cast<wint_t>(c), locale) != 0 : IsAsciiUpper(c);
}

bool IsCharLowerW(wchar_t c) {
    const locale_t locale = UnicodeCtype();
    return locale != locale_t{} ? ::iswlower_l(static_cast<wint_t>(c), locale) != 0 : IsAsciiLower(c);
}

bool IsCharDigitW(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

}  // namespace plat
