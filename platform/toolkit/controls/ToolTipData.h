#pragma once

// The tools of one tooltip and the tip it shows. Used on the tooltip's thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::wstring text;
    bool callback = false;
    LPARAM lParam = 0;

    // The window whose mouse shows the tip: the id itself for a window tool.
    HWND Window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
    // Whether a point of `window`'s client area lies on the tool.
    bool Covers(HWND window, POINT client) const;
};

struct ToolTipData {
    std::vector<Tool> tools;
    bool active = true;
    UINT initialMs = 0;
    UINT autoPopMs = 0;
    UINT reshowMs = 0;
    int maxWidth = -1;
    std::wstring title;
    int icon = 0;
    HFONT font = nullptr;
    // The tool under the mouse (waiting for its delay or shown), and the tracking tool that is active.
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> tracked;
    bool shown = false;
    bool poppedOnHovered = false;
    POINT trackPosition;

    Tool* Find(HWND hwnd, UINT_PTR id);
    std::optional<std::size_t> IndexOf(HWND hwnd, UINT_PTR id) const;
    // The tool (not a tracking one) under a point of `window`'s client area.
    std::optional<std::size_t> ToolAt(HWND window, POINT client) const;
    // Delays from one value as TTDT_AUTOMATIC gives them: the initial delay, ten times it shown, a fifth to reshow.
    void SetAutomaticDelays(UINT initial);
};

// The room between a tip's edge and its text.
LONG TipPadding(bool balloon);

// The tip's size for its text: lines broken at line breaks and, with a maximum width, between words.
SIZE TipSize(const ToolTipData& data, const std::wstring& text, bool balloon);

}  // namespace plat::detail
