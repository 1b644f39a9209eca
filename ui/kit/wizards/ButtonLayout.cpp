/*
 * Resizes and moves a wizard sheet's buttons to suit another font. MeasureFontUnits finds the
 * average character width and line height of the old and the new font, ConvertWidth and
 * ConvertHeight scale pixels between them, and LayOutButtonsForFont applies this to each button
 * present.
 */
#include "ui/kit/wizards/ButtonLayout.h"

#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace WIZARDS {
namespace {

constexpr const wchar_t* kAlphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The low word holds the width and the high word the height.
FontUnits DialogBaseUnits() {
    const plat::LONG units = plat::GetDialogBaseUnits();
    return {static_cast<int>(units & 0xFFFF), static_cast<int>((units >> 16) & 0xFFFF)};
}

}  // namespace

FontUnits MeasureFontUnits(plat::HFONT font) {
    const plat::HDC dc = plat::GetDC(nullptr);
    if (!dc) {
        return DialogBaseUnits();
    }
    const plat::HFONT old = font ? plat::SelectObject(dc, font) : nullptr;
    plat::SIZE size{};
    plat::TEXTMETRIC metrics;
    const bool measured = plat::GetTextExtentPoint32(dc, kAlphabet, &size) && plat::GetTextMetrics(dc, &metrics);
    if (font) {
        plat::SelectObject(dc, old);
    }
    plat::ReleaseDC(nullptr, dc);
    // The alphabet has 52 letters, and adding 26 rounds to the nearest pixel: an extent of 364
    // gives (364 + 26) / 52 = 7.
    const FontUnits units{static_cast<int>((size.cx + 26) / 52),
                          static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading)};
    return measured && units.width > 0 && units.height > 0 ? units : DialogBaseUnits();
}

int ConvertWidth(int pixels, const FontUnits& from, const FontUnits& to) {
    // Goes through quarter-character units, dropping fractions at each step: 75 pixels from width
    // 6 to 8 give 50 units, then 100 pixels. Even equal fonts can lose a little: 10 pixels at
    // width 7 become 8.
    return from.width > 0 ? pixels * 4 / from.width * to.width / 4 : pixels;
}

int ConvertHeight(int pixels, const FontUnits& from, const FontUnits& to) {
    return from.height > 0 ? pixels * 8 / from.height * to.height / 8 : pixels;
}

void LayOutButtonsForFont(plat::HWND sheet, plat::HFONT font) {
    const plat::HWND back = plat::GetDlgItem(sheet, plat::ID_WIZBACK);
    // The old font is read from the Back button, so this must run before the buttons are given the
    // new one.
    const auto current = reinterpret_cast<plat::HFONT>(plat::SendMessage(back, plat::WM_GETFONT, 0, 0));
    const FontUnits from = MeasureFontUnits(current);
    const FontUnits to = MeasureFontUnits(font);
    plat::RECT client;
    plat::GetClientRect(sheet, &client);
    for (const int id : {plat::ID_WIZFINISH, plat::ID_WIZBACK, plat::ID_WIZNEXT, plat::IDOK, plat::IDCANCEL}) {
        const plat::HWND button = plat::GetDlgItem(sheet, id);
        if (!button) {
            continue;
        }
        const plat::RECT rect = kit::RectInParent(button, sheet);
        // The gap to the right edge is scaled too: in a client 400 wide, a button from 300 to 375
        // going from width 6 to 8 gets a gap of 32 and a width of 100, so its left is 268.
        // Vertically it keeps its centre.
        const int right = ConvertWidth(client.right - rect.right, from, to);
        const int width = ConvertWidth(rect.right - rect.left, from, to);
        const int height = ConvertHeight(rect.bottom - rect.top, from, to);
        const int centre = (rect.top + rect.bottom) / 2;
        plat::MoveWindow(button, client.right - right - width, centre - height / 2, width, height, true);
    }
}

}  // namespace WIZARDS
