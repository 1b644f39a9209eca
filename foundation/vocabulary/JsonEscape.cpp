#include "foundation/vocabulary/JsonEscape.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Replaces every `from` by `to`, scanning left to right and resuming after each replacement.
void ReplacePairs(std::string& text, std::string_view from, char to) {
    std::string::size_type at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), 1, to);
        ++at;
    }
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    // The runs between characters to escape are copied whole: the cache of a large list writes tens of thousands
    // of names, most with nothing to escape.
    const auto plain = [](char c) { return c != '\\' && c != '/' && c != '"' && c != '\n' && c != '\r'; };
    for (auto run = text.begin(); run != text.end();) {
        const auto special = std::find_if_not(run, text.end(), plain);
        out.append(run, special);
        if (special == text.end()) {
            break;
        }
        switch (*special) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += '\\';
                out += *special;
        }
        run = special + 1;
    }
}

std::string& EscapeJsonString(std::string& text) {
    std::string escaped;
    AppendJsonEscaped(escaped, text);
    text = std::move(escaped);
    return text;
}

std::string JsonEscapedString(const char* text) {
    std::string copy = text ? text : "";
    return EscapeJsonString(copy);
}

std::string& UnescapeJsonString(std::string& text) {
    // Pass order matters: the quote pass runs before the backslash pass, so \\" becomes \" rather than ".
    constexpr std::array<std::pair<std::string_view, char>, 5> kPasses{{
        {"\\\"", '"'},
        {"\\/", '/'},
        {"\\\\", '\\'},
        {"\\\n", '\n'},
        {"\\\r", '\r'},
    }};
    for (const auto& [from, to] : kPasses) {
        ReplacePairs(text, from, to);
    }
    return text;
}
