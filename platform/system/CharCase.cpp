#include "platform/system/CharCase.h"

#include <locale.h>
#include <wctype.h>

namespace plat {
namespace {

// The C library knows Unicode's case mappings only in a UTF-8 locale; C.UTF-8 is the one every Debian system has.
// Without it only ASCII letters change.
locale_t UnicodeCtype() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

}  // namespace

void CharUpperW(std::wstring& text) {
    const locale_t locale = UnicodeCtype();
    for (wchar_t& c : text) {
        if (locale != locale_t{}) {
            c = static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), locale));
        } else if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
}

}  // namespace plat
