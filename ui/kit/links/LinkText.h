#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

// The words of a link control's text and where they stand: a plain representation that the control lays out,
// paints and hit-tests, so that parsing and layout are tested without a window.
namespace kit {

struct LinkItem {
    std::wstring text;
    std::wstring target;  // links only
    int link = -1;        // which link of the text, −1 outside links
    bool marked = false;  // the link's hidden "!" mark
    bool lineBreak = false;
    bool whitespace = false;
    bool cut = false;   // shortened with an ellipsis to its rectangle
    plat::RECT rect{};  // empty when not shown

    bool IsLink() const { return link >= 0; }
    bool IsVisible() const { return !lineBreak && rect.right > rect.left && rect.bottom > rect.top; }
};

struct LinkText {
    std::vector<LinkItem> items;
    // The words and whitespace without markup, a line break as a space: what the window text holds.
    std::wstring plainText;
};

// Markup: "%text%target%" makes a link of text, "%!" at its start marks it, "%%" stands for one "%". Outside
// text, so every input gives some text: an unclosed link runs to the end without a target.
LinkText ParseLinkMarkup(const std::wstring& markup);

enum HorizontalAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustify = 3 };
enum VerticalAlign : int { kAlignTop = 0, kAlignBottom = 1, kAlignMiddle = 2 };

struct LinkLayoutArea {
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    int horizontal = kAlignLeft;
    int vertical = kAlignTop;
    bool align = true;  // false lays out without alignment, as a size is measured
};

// The single-line extent of a text, tabs expanded.
using MeasureText = std::function<plat::SIZE(const std::wstring&)>;

// Places every item in the area from (0, 0): words wrap while the next line still fits, else are cut with an
// ellipsis; items after the last line that fits get empty rectangles. True when the text overflowed.
bool LayoutLinkItems(std::vector<LinkItem>& items, const LinkLayoutArea& area, const MeasureText& measure);

// The index of the first item of every link, in order.
std::vector<std::size_t> LinkStarts(const std::vector<LinkItem>& items);

}  // namespace kit
