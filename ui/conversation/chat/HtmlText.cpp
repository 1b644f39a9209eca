#include "ui/conversation/chat/HtmlText.h"

#include <cstddef>
#include <vector>

namespace conversation {

namespace {

constexpr std::wstring_view kLinkStart = L"<a href=\"#\" onclick=\"openEmbeddedLink(this)\">";
constexpr std::wstring_view kLinkEnd = L"</a>";

bool IsLineTerminator(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029;
}

// The white space of the address rules, as script regular expressions know it.
bool IsSpace(wchar_t c) {
    switch (c) {
        case L'\t':
        case L'\v':
        case L'\f':
        case L' ':
        case 0x00A0:
        case 0x1680:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return IsLineTerminator(c) || (c >= 0x2000 && c <= 0x200A);
    }
}

bool IsHostCharacter(wchar_t c) {
    return !IsSpace(c) && c != L'/' && c != L'?' && c != L'.' && c != L'#' && c != L'-';
}

// The length of the scheme and "://" that start `line` at `at`; 0 for none.
std::size_t SchemeLength(std::wstring_view line, std::size_t at) {
    for (const std::wstring_view scheme : {L"https://", L"http://", L"ftp://"}) {
        if (line.substr(at).starts_with(scheme)) {
            return scheme.size();
        }
    }
    return 0;
}

// Where the address that reaches the end of `line` starts; npos when none does. Computed from the end: whether a
// host that starts at a position, with its optional path, runs to the end.
std::size_t AddressStart(std::wstring_view line) {
    const std::size_t n = line.size();
    // pathFrom[i]: the rest from i is empty or "/" followed by no blank.
    std::vector<bool> pathFrom(n + 1, false);
    std::vector<bool> hostFrom(n + 2, false);
    pathFrom[n] = true;
    bool blankAfter = false;
    std::size_t runEnd = n;
    for (std::size_t i = n; i-- > 0;) {
        pathFrom[i] = line[i] == L'/' && !blankAfter;
        blankAfter = blankAfter || IsSpace(line[i]);
        if (!IsHostCharacter(line[i])) {
            runEnd = i;
            continue;
        }
        // A run of host characters, then a dot and another part or the path, or the path at once.
        hostFrom[i] =
            runEnd < n && line[runEnd] == L'.' ? hostFrom[runEnd + 1] || pathFrom[runEnd + 1] : pathFrom[runEnd];
    }
    for (std::size_t at = 0; at < n; ++at) {
        const std::size_t scheme = SchemeLength(line, at);
        if (scheme == 0) {
            continue;
        }
        const std::size_t host = at + scheme;
        if (hostFrom[host] || (line.substr(host).starts_with(L"-.") && hostFrom[host + 2])) {
            return at;
        }
    }
    return std::wstring_view::npos;
}

void AppendLinkedLine(std::wstring_view line, std::wstring& out) {
    const std::size_t start = AddressStart(line);
    if (start == std::wstring_view::npos) {
        out += line;
        return;
    }
    out += line.substr(0, start);
    out += kLinkStart;
    out += line.substr(start);
    out += kLinkEnd;
}

}  // namespace

void EscapeHtml(std::wstring_view text, std::wstring& out) {
    text = text.substr(0, text.find(L'\0'));
    out.reserve(out.size() + text.size());
    for (const wchar_t c : text) {
        switch (c) {
            case L'"':
                out += L"&quot;";
                break;
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            default:
                out += c;
        }
    }
}

void LinkifyUrls(std::wstring& text) {
    if (text.find(L"://") == std::wstring::npos) {
        return;
    }
    std::wstring linked;
    linked.reserve(text.size() + kLinkStart.size() + kLinkEnd.size());
    const std::wstring_view whole = text;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= whole.size(); ++i) {
        if (i == whole.size() || IsLineTerminator(whole[i])) {
            AppendLinkedLine(whole.substr(lineStart, i - lineStart), linked);
            if (i < whole.size()) {
                linked += whole[i];
            }
            lineStart = i + 1;
        }
    }
    text = std::move(linked);
}

}  // namespace conversation
