// Another program's selection reply, as its property's type, item size and bytes: reading it never fails, never
// takes more than the bound, gives a text without null characters whose line breaks are all CR LF, and the text
// given back to the display reads as the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzProcess.h"
#include "platform/ui/SelectionText.h"

namespace {

using plat::detail::SelectionType;

bool HasOnlyWindowsLineBreaks(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lone = text[i] == L'\r' ? i + 1 == text.size() || text[i + 1] != L'\n'
                                           : text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r');
        if (lone) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto type = static_cast<SelectionType>(data[0] % 3);
    const int format = data[1] % 2 == 0 ? 8 : data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string detail(bytes);
    const auto text = plat::detail::SelectionText(type, format, bytes);
    if (!text) {
        if (type != SelectionType::Other && format == 8) {
            fuzz::Fail("text within the bound was refused", detail);
        }
        return 0;
    }
    if (type == SelectionType::Other || format != 8) {
        fuzz::Fail("a reply that is no text was taken", detail);
    }
    if (text->find(L'\0') != std::wstring::npos || !HasOnlyWindowsLineBreaks(*text)) {
        fuzz::Fail("a null character or a lone line break was kept", detail);
    }
    if (plat::detail::SelectionText(SelectionType::Utf8, 8, plat::detail::SelectionBytes(*text)) != text) {
        fuzz::Fail("the text given back to the display reads otherwise", detail);
    }
    return 0;
}
