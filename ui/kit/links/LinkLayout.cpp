#include <algorithm>
#include <cmath>

#include "ui/kit/links/LinkText.h"

namespace kit {
namespace {

using plat::RECT;

struct Cursor {
    int x = 0;
    int y = 0;
    bool wrapped = false;  // the line began by wrapping
};

// Places the items left to right; false when the text ran past the last line that fits.
bool Flow(std::vector<LinkItem>& items, const LinkLayoutArea& area, const MeasureText& measure) {
    const int h = area.lineHeight;
    Cursor at;
    for (std::size_t i = 0; i < items.size(); ++i) {
        LinkItem& item = items[i];
        item.cut = false;
        item.rect = {};
        if (item.lineBreak) {
            item.rect = {at.x, at.y, at.x, at.y + h};
            at = {0, at.y + h, false};
        } else if (item.whitespace && at.x == 0 && at.wrapped) {
            item.rect = {0, at.y, 0, at.y + h};
            continue;
        } else {
            const int width = measure(item.text).cx;
            if (at.x > 0 && at.x + width > area.width && at.y + 2 * h <= area.height) {
                at = {0, at.y + h, true};
                if (item.whitespace) {
                    item.rect = {0, at.y, 0, at.y + h};
                    continue;
                }
            }
            const int right = at.x + width;
            item.cut = right > area.width;
            item.rect = {at.x, at.y, std::min(right, std::max(area.width, at.x)), at.y + h};
            at.x = item.rect.right;
            continue;
        }
        if (at.y + h > area.height) {
            for (std::size_t rest = i + 1; rest < items.size(); ++rest) {
                items[rest].rect = {};
                items[rest].cut = false;
            }
            return true;
        }
    }
    return false;
}

// The items of each line, by the line's top; a line's last item may be its line break.
std::vector<std::vector<LinkItem*>> Lines(std::vector<LinkItem>& items) {
    std::vector<std::vector<LinkItem*>> lines;
    int top = -1;
    for (auto& item : items) {
        if (item.rect.bottom <= item.rect.top) {
            continue;
        }
        if (lines.empty() || item.rect.top != top) {
            lines.emplace_back();
            top = item.rect.top;
        }
        lines.back().push_back(&item);
    }
    return lines;
}

// Where the line's text ends, its trailing spaces and tabs left out.
int LineEnd(const std::vector<LinkItem*>& line) {
    int end = line.empty() ? 0 : line.front()->rect.left;
    for (const LinkItem* item : line) {
        if (!item->whitespace && !item->lineBreak) {
            end = std::max(end, static_cast<int>(item->rect.right));
        }
    }
    return end;
}

void Shift(const std::vector<LinkItem*>& line, int dx) {
    for (LinkItem* item : line) {
        item->rect.left += dx;
        item->rect.right += dx;
    }
}

// The words keep their widths; the spaces and tabs between the first item and the line's last word stretch so
// that the last word ends at the area's right edge. Trailing whitespace keeps its width.
void Justify(const std::vector<LinkItem*>& line, int areaWidth) {
    const int end = LineEnd(line);
    std::size_t last = line.size() - 1;
    while (last > 0 && (line[last]->whitespace || line[last]->lineBreak)) {
        --last;
    }
    double spaces = 0;
    for (std::size_t i = 1; i < last; ++i) {
        spaces += line[i]->whitespace ? line[i]->rect.right - line[i]->rect.left : 0;
    }
    const double factor = spaces > 0 ? (areaWidth + spaces - end) / spaces : 1;
    double x = line.front()->rect.right;
    for (std::size_t i = 1; i < line.size(); ++i) {
        LinkItem& item = *line[i];
        const double width = (item.rect.right - item.rect.left) * (item.whitespace && i < last ? factor : 1);
        item.rect.left = static_cast<plat::LONG>(std::lround(x));
        x += width;
        item.rect.right = static_cast<plat::LONG>(std::lround(x));
    }
}

void AlignHorizontally(std::vector<std::vector<LinkItem*>>& lines, int areaWidth, int mode) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto& line = lines[n];
        const int free = areaWidth - LineEnd(line);
        if (mode == kAlignRight) {
            Shift(line, free);
        } else if (mode == kAlignCentre) {
            Shift(line, free / 2);
        } else if (mode == kAlignJustify && n + 1 < lines.size() && !line.back()->lineBreak) {
            Justify(line, areaWidth);
        }
        // Trailing spaces moved with the line stop at the area's edge, so that a link's underline does too.
        for (LinkItem* item : line) {
            item->rect.left = std::min<plat::LONG>(item->rect.left, areaWidth);
            item->rect.right = std::min<plat::LONG>(item->rect.right, areaWidth);
        }
    }
}

}  // namespace

bool LayoutLinkItems(std::vector<LinkItem>& items, const LinkLayoutArea& area, const MeasureText& measure) {
    const bool overflowed = Flow(items, area, measure);
    if (!area.align) {
        return overflowed;
    }
    auto lines = Lines(items);
    AlignHorizontally(lines, area.width, area.horizontal);
    const int bottom = lines.empty() ? 0 : static_cast<int>(lines.back().front()->rect.bottom);
    const int free = area.height - bottom;
    const int dy = overflowed || free <= 0         ? 0
                   : area.vertical == kAlignBottom ? free
                   : area.vertical == kAlignMiddle ? free / 2
                                                   : 0;
    for (auto& item : items) {
        if (item.rect.bottom > item.rect.top) {
            item.rect.top += dy;
            item.rect.bottom += dy;
        }
    }
    return overflowed;
}

}  // namespace kit
