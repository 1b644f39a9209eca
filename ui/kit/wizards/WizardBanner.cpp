/*
 * Builds a wider copy of a banner by copying it to the right and smearing its first column over
 * the added strip. The source is only read and stays the caller's.
 */
#include "ui/kit/wizards/WizardBanner.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"

namespace WIZARDS {

plat::HBITMAP WidenBanner(plat::HBITMAP source) {
    plat::BITMAP info;
    if (!source || !plat::GetObject(source, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return nullptr;
    }
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    // Whole-number halves: a width of 500 adds 250 and gives 750, a width of 5 adds 2 and gives 7.
    const int left = width / 2;
    const plat::HBITMAP wide = plat::CreateCompatibleBitmap(nullptr, width + left, height);
    if (!wide) {
        return nullptr;
    }
    const plat::HDC from = plat::CreateCompatibleDC(nullptr);
    const plat::HDC to = plat::CreateCompatibleDC(nullptr);
    const plat::HBITMAP oldFrom = plat::SelectObject(from, source);
    const plat::HBITMAP oldTo = plat::SelectObject(to, wide);
    plat::BitBlt(to, left, 0, width, height, from, 0, 0, plat::SRCCOPY);
    plat::StretchBlt(to, 0, 0, left, height, from, 0, 0, 1, height, plat::SRCCOPY);
    // Both bitmaps are selected out before their contexts go, so that the caller can use or delete
    // them freely.
    plat::SelectObject(from, oldFrom);
    plat::SelectObject(to, oldTo);
    plat::DeleteDC(from);
    plat::DeleteDC(to);
    return wide;
}

}  // namespace WIZARDS
