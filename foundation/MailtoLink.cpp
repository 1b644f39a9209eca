/*
 * Rebuilds a mail link from its address and the fields on a short list of allowed names. The text
 * before the "?" is copied unchanged; the rest is split at "&", and each field is judged by its
 * decoded name but copied in its written form.
 */
#include "foundation/MailtoLink.h"

#include <algorithm>
#include <array>
#include <optional>

#include "foundation/vocabulary/AsciiText.h"

namespace {

constexpr std::array<std::string_view, 4> kMessageFields{"subject", "body", "cc", "bcc"};

std::optional<int> HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return std::nullopt;
}

// The field name percent-decoded; empty when it holds a broken escape or a character no field name has.
std::string DecodedName(std::wstring_view name) {
    std::string decoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        if (c == L'%') {
            // Both digits must lie within the name: in "a%4" the escape at index 1 would need
            // index 3 of a size of 3, so the name is refused.
            const bool complete = i + 2 < name.size();
            const auto high = complete ? HexDigit(name[i + 1]) : std::nullopt;
            const auto low = complete ? HexDigit(name[i + 2]) : std::nullopt;
            if (!high || !low) {
                return {};
            }
            c = static_cast<wchar_t>(*high * 16 + *low);
            i += 2;
        }
        // Checked after decoding, so "%C3" is refused just like a raw character above 0x7F.
        if (c > 0x7F) {
            return {};
        }
        decoded += static_cast<char>(c);
    }
    return decoded;
}

bool IsMessageField(std::wstring_view field) {
    // A field without "=" is all name. An empty or refused name matches no known field, so "&&"
    // adds nothing.
    const std::string name = DecodedName(field.substr(0, field.find(L'=')));
    return std::ranges::any_of(kMessageFields,
                               [&](std::string_view known) { return foundation::EqualsAsciiNoCase(name, known); });
}

}  // namespace

std::wstring foundation::KeepMessageFieldsOfMailto(std::wstring_view link) {
    const std::size_t query = link.find(L'?');
    std::wstring kept(link.substr(0, query));
    if (query == std::wstring_view::npos) {
        return kept;
    }
    char separator = '?';
    std::wstring_view fields = link.substr(query + 1);
    while (!fields.empty()) {
        const std::size_t end = fields.find(L'&');
        const std::wstring_view field = fields.substr(0, end);
        if (IsMessageField(field)) {
            // The "?" goes before the first field kept, not the first one read:
            // "mailto:a?attach=x&subject=y" becomes "mailto:a?subject=y", and with no field kept
            // there is no "?" at all.
            kept += static_cast<wchar_t>(separator);
            kept += field;
            separator = '&';
        }
        // The last field needs its own case, since npos + 1 wraps to 0 and would read the same
        // field forever.
        fields = end == std::wstring_view::npos ? std::wstring_view() : fields.substr(end + 1);
    }
    return kept;
}
