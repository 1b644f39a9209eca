/*
 * Converts text between the wide, CR LF form and the byte form of display selections. Incoming
 * bytes are checked for type, item size and length, decoded, then given CR LF breaks; outgoing
 * text loses the CR of each CR LF before it is encoded.
 */
#include "platform/ui/SelectionText.h"

#include "foundation/vocabulary/TextConvert.h"

namespace plat::detail {
namespace {

std::wstring Latin1ToWide(std::string_view bytes) {
    std::wstring text;
    for (const char byte : bytes.substr(0, bytes.find('\0'))) {
        // The step through unsigned char keeps bytes from 0x80 up positive where char is signed,
        // so 0xE9 becomes U+00E9.
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return text;
}

std::wstring WithWindowsLineBreaks(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            result += L"\r\n";
            // Skips the LF of a CR LF, which would otherwise count as a second break.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

}  // namespace

std::optional<std::wstring> SelectionText(SelectionType type, int format, std::string_view bytes) {
    if (type == SelectionType::Other || format != 8 || bytes.size() > kMaxSelectionBytes) {
        return std::nullopt;
    }
    return WithWindowsLineBreaks(type == SelectionType::Utf8 ? Utf8ToWide(bytes) : Latin1ToWide(bytes));
}

std::string SelectionBytes(std::wstring_view text) {
    std::wstring lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR just when an LF follows, so a lone CR is kept.
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) {
            lines.push_back(text[i]);
        }
    }
    return WideToUtf8(lines);
}

}  // namespace plat::detail
