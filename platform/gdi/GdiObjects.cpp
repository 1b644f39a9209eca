/*
 * Makes, shares and deletes the brushes and pens that are passed round as plain pointers. Created
 * objects belong to the caller until DeleteObject, while stock and system colour objects live in
 * function statics, where their stock flag makes DeleteObject succeed without freeing them. A
 * brush handle may also be a small number rather than an address, so it has to be tested with
 * IsSystemColourIndex before it is dereferenced.
 */
#include "platform/gdi/GdiObjects.h"

#include <array>
#include <cstdint>

namespace plat {
namespace {

constexpr int kSystemColourCount = COLOR_MENUBAR + 1;

// A brush handle at or below this value is a system colour index plus one.
bool IsSystemColourIndex(HBRUSH brush) {
    return reinterpret_cast<std::uintptr_t>(brush) <= kSystemColourCount;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour) {
    return new BrushObject{colour & 0xFFFFFF, false};
}

HBRUSH GetSysColorBrush(int index) {
    // Filled once, on first use, so these brushes keep the colours GetSysColor gave then;
    // BrushColour asks again for an index handle.
    static const auto brushes = [] {
        std::array<BrushObject, kSystemColourCount> all;
        for (int i = 0; i < kSystemColourCount; ++i) {
            all[i] = BrushObject{GetSysColor(i), true};
        }
        return all;
    }();
    return index >= 0 && index < kSystemColourCount ? const_cast<HBRUSH>(&brushes[index]) : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    return new PenObject{style, width < 1 ? 1 : width, colour & 0xFFFFFF, false};
}

bool DeleteObject(HBRUSH brush) {
    if (!brush || IsSystemColourIndex(brush)) {
        return false;
    }
    if (!brush->stock) {
        delete brush;
    }
    return true;
}

bool DeleteObject(HPEN pen) {
    if (!pen) {
        return false;
    }
    if (!pen->stock) {
        delete pen;
    }
    return true;
}

HBRUSH GetStockBrush(int kind) {
    static BrushObject stock[] = {{RGB(255, 255, 255), true}, {RGB(192, 192, 192), true}, {RGB(128, 128, 128), true},
                                  {RGB(64, 64, 64), true},    {RGB(0, 0, 0), true},       {std::nullopt, true}};
    return kind >= WHITE_BRUSH && kind <= NULL_BRUSH ? &stock[kind] : nullptr;
}

HPEN GetStockPen(int kind) {
    static PenObject stock[] = {
        {PS_SOLID, 1, RGB(255, 255, 255), true}, {PS_SOLID, 1, RGB(0, 0, 0), true}, {PS_NULL, 1, 0, true}};
    // Pen kinds carry on the brushes' numbering, so BLACK_PEN, 7, is entry 7 - 6 = 1.
    return kind >= WHITE_PEN && kind <= NULL_PEN ? &stock[kind - WHITE_PEN] : nullptr;
}

namespace detail {

std::optional<COLORREF> BrushColour(HBRUSH brush) {
    if (!brush) {
        return std::nullopt;
    }
    // Handle 1 means colour 0. Null was turned away above, as it would pass this test and give
    // index -1.
    if (IsSystemColourIndex(brush)) {
        return GetSysColor(static_cast<int>(reinterpret_cast<std::uintptr_t>(brush)) - 1);
    }
    return brush->colour;
}

}  // namespace detail

}  // namespace plat
