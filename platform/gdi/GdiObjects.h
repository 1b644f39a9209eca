#pragma once

#include <optional>

#include "platform/gdi/Colour.h"

namespace plat {

// Fonts are described and measured by the toolkit; a device context only holds the handle.
struct HFONT__;
using HFONT = HFONT__*;

// A brush paints one solid colour or nothing (the hollow brush). Besides the handles CreateSolidBrush makes, a
// system colour index plus one stands for that colour's brush, as in a window class.
struct BrushObject {
    std::optional<COLORREF> colour;
    bool stock = false;
};
using HBRUSH = BrushObject*;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
    bool stock = false;
};
using HPEN = PenObject*;

HBRUSH CreateSolidBrush(COLORREF colour);
// The shared brush of a system colour; never deleted.
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF colour);
// Stock objects are shared and never deleted.
bool DeleteObject(HBRUSH brush);
bool DeleteObject(HPEN pen);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

HBRUSH GetStockBrush(int kind);
HPEN GetStockPen(int kind);

namespace detail {

// The colour a brush paints, resolving system colour indices; empty for the hollow brush and null.
std::optional<COLORREF> BrushColour(HBRUSH brush);

}  // namespace detail

}  // namespace plat
