/*
 * Makes menu items owner-drawn so that they can show images, then measures and paints them.
 * Decorate gives each item with an image a number as its item data and files text and image under
 * it; Measure and Draw find them again by that number. Both work on what Decorate stored, so a
 * changed image, check or text shows only after the popup is decorated again.
 */
#include "ui/shell/menus/MenuItemImages.h"

#include <algorithm>

#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuItemFace.h"
#include "ui/kit/drawing/CAnimation.h"

namespace shell {
namespace {

// A disabled item's image is drawn faded, as its text is grey.
constexpr plat::BYTE kDisabledAlpha = 110;

}  // namespace

void MenuItemImages::SetImage(plat::UINT command, std::shared_ptr<CAnimation> strip, int frame) {
    m_images[command] = Image{std::move(strip), frame};
}

void MenuItemImages::SetCheckMark(std::shared_ptr<CAnimation> strip) {
    m_checkMark = std::move(strip);
}

// The check mark goes before the command's own image. An image without a strip means none, so a
// checked item with no check mark set stays with the menu's own drawing.
MenuItemImages::Image MenuItemImages::ImageOf(plat::UINT command, bool checked, bool ownImages) const {
    if (checked) {
        return Image{m_checkMark, 0};
    }
    const auto found = m_images.find(command);
    return ownImages && found != m_images.end() ? found->second : Image{};
}

std::vector<plat::UINT_PTR> MenuItemImages::Forget(plat::HMENU popup) {
    std::vector<plat::UINT_PTR> carried;
    for (auto it = m_byPopup.begin(); it != m_byPopup.end();) {
        // Entries of other live menus stay; those of destroyed menus go too, so the maps do not
        // grow with each popup created and dropped.
        if (it->first != popup && plat::IsMenu(it->first)) {
            ++it;
            continue;
        }
        for (const plat::UINT_PTR value : it->second) {
            m_items.erase(value);
        }
        if (it->first == popup) {
            carried = std::move(it->second);
        }
        it = m_byPopup.erase(it);
    }
    return carried;
}

void MenuItemImages::Decorate(plat::HMENU popup, bool ownImages) {
    // The old numbers are collected before new ones are given out, to tell items decorated here
    // from others. If two items carried 1 and 2 and only the first still has an image, it gets 3
    // and the second goes back to plain with 0.
    const std::vector<plat::UINT_PTR> carried = Forget(popup);
    std::vector<plat::UINT_PTR>& values = m_byPopup[popup];
    const int count = plat::GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position) {
        plat::MENUITEMINFO info;
        info.fMask = plat::MIIM_FTYPE | plat::MIIM_STATE | plat::MIIM_ID | plat::MIIM_SUBMENU | plat::MIIM_DATA;
        if (!plat::GetMenuItemInfo(popup, static_cast<plat::UINT>(position), true, &info) ||
            (info.fType & plat::MFT_SEPARATOR) || info.hSubMenu != nullptr) {
            continue;
        }
        const Image image = ImageOf(info.wID, (info.fState & plat::MFS_CHECKED) != 0, ownImages);
        info.fMask = plat::MIIM_FTYPE | plat::MIIM_DATA;
        if (image.strip) {
            // The radio bit is cleared because the strip's image takes the mark's place.
            info.fType = (info.fType & ~plat::MFT_RADIOCHECK) | plat::MFT_OWNERDRAW;
            // Numbers start at 1 and count up, so 0, the data of an item made plain again, is not
            // found in m_items.
            info.dwItemData = m_nextValue++;
            m_items[info.dwItemData] =
                Item{plat::GetMenuString(popup, static_cast<plat::UINT>(position), plat::MF_BYPOSITION), image};
            values.push_back(info.dwItemData);
        } else if (std::find(carried.begin(), carried.end(), info.dwItemData) != carried.end()) {
            info.fType &= ~plat::MFT_OWNERDRAW;
            info.dwItemData = 0;
        } else {
            // An item with no image and no number from here is left untouched, including data its
            // owner may have put on it.
            continue;
        }
        plat::SetMenuItemInfo(popup, static_cast<plat::UINT>(position), true, &info);
    }
}

bool MenuItemImages::Measure(plat::MEASUREITEMSTRUCT& measure) const {
    const auto found = m_items.find(measure.itemData);
    if (measure.CtlType != plat::ODT_MENU || found == m_items.end()) {
        return false;
    }
    const plat::SIZE size = plat::MeasureMenuItem(found->second.text);
    measure.itemWidth = static_cast<plat::UINT>(size.cx);
    // The row leaves at least one pixel above and below the image: a 16 pixel frame with a 15
    // pixel text gives 18.
    measure.itemHeight =
        static_cast<plat::UINT>(std::max<int>(size.cy, found->second.image.strip->GetFrameHeight() + 2));
    return true;
}

bool MenuItemImages::Draw(const plat::DRAWITEMSTRUCT& draw) const {
    const auto found = m_items.find(draw.itemData);
    if (draw.CtlType != plat::ODT_MENU || found == m_items.end()) {
        return false;
    }
    const bool enabled = (draw.itemState & (plat::ODS_GRAYED | plat::ODS_DISABLED)) == 0;
    // The face is drawn first, as the image goes on top of it, centred in the mark column and in
    // the row's height.
    plat::DrawMenuItemFace(draw.hDC, found->second.text, draw.rcItem, (draw.itemState & plat::ODS_SELECTED) != 0,
                           enabled);
    const Image& image = found->second.image;
    const plat::RECT& rect = draw.rcItem;
    const int x = rect.left + (plat::kMenuMarkColumn - image.strip->GetFrameWidth()) / 2;
    const int y = rect.top + (rect.bottom - rect.top - image.strip->GetFrameHeight()) / 2;
    image.strip->DrawFrame(draw.hDC, image.frame, x, y, enabled ? 255 : kDisabledAlpha);
    return true;
}

}  // namespace shell
