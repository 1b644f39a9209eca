/*
 * Looks up tools and measures tips for the tooltip window. Lookups go by owner window and id for
 * messages, or by window and point for the mouse, and return indices that hold only until the list
 * changes. TipSize splits the text into lines, lets BreakLine wrap them, then adds title and
 * padding.
 */
#include "platform/toolkit/controls/ToolTipData.h"
#include "platform/gdi/Rectangles.h"

#include <algorithm>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// Room around the text, and the larger room of a balloon with its tail.
constexpr LONG kPadding = 4;
constexpr LONG kBalloonPadding = 10;
constexpr LONG kBalloonTail = 16;

LONG Width(const LOGFONT& font, std::wstring_view text) {
    return text.empty() ? 0 : MeasureText(font, text).cx;
}

// Breaks one line between words so that each piece fits `maxWidth` where it can.
void BreakLine(const LOGFONT& font, std::wstring_view line, int maxWidth, std::vector<std::wstring>& lines) {
    std::wstring current;
    std::size_t at = 0;
    while (at < line.size()) {
        // Without a further space the word runs to the end of the line.
        const std::size_t space = std::min(line.find(L' ', at), line.size());
        const std::wstring_view word = line.substr(at, space - at);
        const std::wstring candidate = current.empty() ? std::wstring(word) : current + L" " + std::wstring(word);
        // A word wider than the limit gets a line of its own instead of being split. A negative
        // limit means no wrapping.
        if (!current.empty() && maxWidth >= 0 && Width(font, candidate) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        at = space + 1;
    }
    // Pushed even when empty, so a blank line keeps its height.
    lines.push_back(current);
}

}  // namespace

bool Tool::Covers(HWND window, POINT client) const {
    if (window != Window()) {
        return false;
    }
    return (flags & TTF_IDISHWND) || PtInRect(&rect, client);
}

Tool* ToolTipData::Find(HWND hwnd, UINT_PTR id) {
    const auto index = IndexOf(hwnd, id);
    // The pointer is valid only until tools are added or removed.
    return index ? &tools[*index] : nullptr;
}

std::optional<std::size_t> ToolTipData::IndexOf(HWND hwnd, UINT_PTR id) const {
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (tools[i].hwnd == hwnd && tools[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ToolTipData::ToolAt(HWND window, POINT client) const {
    // Where tools overlap, the one added first wins.
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (!(tools[i].flags & TTF_TRACK) && tools[i].Covers(window, client)) {
            return i;
        }
    }
    return std::nullopt;
}

void ToolTipData::SetAutomaticDelays(UINT initial) {
    initialMs = initial;
    autoPopMs = initial * 10;
    reshowMs = initial / 5;
}

LONG TipPadding(bool balloon) {
    return balloon ? kBalloonPadding : kPadding;
}

SIZE TipSize(const ToolTipData& data, const std::wstring& text, bool balloon) {
    const LOGFONT font = FontOf(data.font);
    std::vector<std::wstring> lines;
    // The `<=` gives a trailing line break its empty last line: "a\n" makes two lines. Empty text
    // makes one.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(L'\n', at), text.size());
        std::wstring_view line = std::wstring_view(text).substr(at, end - at);
        if (!line.empty() && line.back() == L'\r') {
            line.remove_suffix(1);
        }
        BreakLine(font, line, data.maxWidth, lines);
        at = end + 1;
    }
    // The title is never wrapped, so it can make the tip wider than the maximum.
    if (!data.title.empty()) {
        lines.push_back(data.title);
    }
    LONG width = 0;
    for (const auto& line : lines) {
        width = std::max(width, Width(font, line));
    }
    const LONG padding = TipPadding(balloon);
    const LONG height = static_cast<LONG>(lines.size()) * MeasureFont(font).tmHeight;
    // Two lines of 16 make 32 + 8 = 40 high, or 32 + 20 + 16 = 68 as a balloon.
    return {width + 2 * padding, height + 2 * padding + (balloon ? kBalloonTail : 0)};
}

}  // namespace plat::detail
