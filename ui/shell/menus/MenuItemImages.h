#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/ui/Messages.h"

class CAnimation;

namespace shell {

// The images of menu items: a frame of a strip for a command, and the check mark of checked items. The menus draw
// no images of their own, so as a popup opens the items that show one become owner-drawn, and the popup's owner
// hands their measuring and painting here; they are sized, and their text drawn, as the menus do theirs, the image
// in the mark column.
//
// Threads: the UI thread.
class MenuItemImages {
public:
    void SetImage(plat::UINT command, std::shared_ptr<CAnimation> strip, int frame);
    // The image of every checked item; without one the menus' own check marks show.
    void SetCheckMark(std::shared_ptr<CAnimation> strip);

    // As `popup` opens (its owner's WM_INITMENUPOPUP, once the popup's states are set): each item with an image
    // becomes owner-drawn and each without one plain again. A checked item shows the check mark instead of its radio
    // mark; with `ownImages` an unchecked one shows its command's image, else none. Separators and submenus stay as
    // they are.
    void Decorate(plat::HMENU popup, bool ownImages);
    // The owner's WM_MEASUREITEM and WM_DRAWITEM of such an item; false for any other item.
    bool Measure(plat::MEASUREITEMSTRUCT& measure) const;
    bool Draw(const plat::DRAWITEMSTRUCT& draw) const;

private:
    struct Image {
        std::shared_ptr<CAnimation> strip;
        int frame = 0;
    };
    struct Item {
        std::wstring text;
        Image image;
    };

    Image ImageOf(plat::UINT command, bool checked, bool ownImages) const;
    // Forgets the items of `popup` and of menus that have gone; gives the values `popup`'s items carried.
    std::vector<plat::UINT_PTR> Forget(plat::HMENU popup);

    std::map<plat::UINT, Image> m_images;
    std::shared_ptr<CAnimation> m_checkMark;
    // The owner-drawn items by the value they carry (a number of our own), and those values by their popup.
    std::map<plat::UINT_PTR, Item> m_items;
    std::map<plat::HMENU, std::vector<plat::UINT_PTR>> m_byPopup;
    plat::UINT_PTR m_nextValue = 1;
};

}  // namespace shell
