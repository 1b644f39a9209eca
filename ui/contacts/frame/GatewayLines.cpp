/*
 * Turns a text into headings and key-value pairs in one pass; an empty text gives no lines.
 */
#include "ui/contacts/frame/GatewayLines.h"

namespace contactsui {

std::vector<GatewayLine> SplitGatewayText(const std::wstring& text) {
    std::vector<GatewayLine> lines;
    if (text.empty()) {
        return lines;
    }
    std::size_t start = 0;
    // The bound includes size(), so "a\n" gives "a" and then a heading with an empty key.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring line = text.substr(start, end - start);
        const std::size_t tab = line.find(L'\t');
        if (tab == std::wstring::npos) {
            lines.push_back({true, line, {}});
        } else {
            lines.push_back({false, line.substr(0, tab), line.substr(tab + 1)});
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace contactsui
