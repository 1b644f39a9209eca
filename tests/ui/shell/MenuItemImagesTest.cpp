#include "ui/shell/menus/MenuItemImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/PngResource.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuItemFace.h"
#include "ui/kit/drawing/CAnimation.h"

namespace test {
namespace {

using namespace plat;

constexpr UINT kWithImage = 32780;
constexpr UINT kPlain = 32773;
constexpr UINT kFirstRadio = 32796;
constexpr UINT kSecondRadio = 32797;
constexpr UINT kInner = 32771;

std::shared_ptr<CAnimation> Strip(WORD id) {
    auto strip = std::make_shared<CAnimation>();
    EXPECT_TRUE(strip->SetBitmap(LoadPngResource(id, CLR_NONE, false)));
    return strip;
}

MENUITEMINFO InfoAt(HMENU menu, int position) {
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    EXPECT_TRUE(GetMenuItemInfo(menu, static_cast<UINT>(position), true, &info));
    return info;
}

UINT TypeAt(HMENU menu, int position) {
    return InfoAt(menu, position).fType;
}

// The positions of the owner-drawn items.
std::vector<int> OwnerDrawn(HMENU menu) {
    std::vector<int> positions;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (TypeAt(menu, i) & MFT_OWNERDRAW) {
            positions.push_back(i);
        }
    }
    return positions;
}

UINT_PTR DataAt(HMENU menu, int position) {
    return InfoAt(menu, position).dwItemData;
}

// A popup as the menus hold them: an item with an image of its own, a plain one, a separator, two radio items (the
// second checked) and a submenu.
class MenuItemImagesTest : public ::testing::Test {
protected:
    MenuItemImagesTest() {
        m_images.SetImage(kWithImage, Strip(204), 0);
        m_images.SetImage(kInner, Strip(204), 1);
        m_images.SetCheckMark(Strip(305));
        AppendMenu(m_menu, MF_STRING, kWithImage, L"&Available");
        AppendMenu(m_menu, MF_STRING, kPlain, L"Sign &out");
        AppendMenu(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m_menu, MF_STRING, kFirstRadio, L"&Normal");
        AppendMenu(m_menu, MF_STRING, kSecondRadio, L"&Compact");
        const HMENU inner = CreatePopupMenu();
        AppendMenu(inner, MF_STRING, kInner, L"&Offline");
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"&Status");
        CheckMenuRadioItem(m_menu, kFirstRadio, kSecondRadio, kSecondRadio, MF_BYCOMMAND);
    }
    ~MenuItemImagesTest() override { DestroyMenu(m_menu); }

    shell::MenuItemImages m_images;
    HMENU m_menu = CreatePopupMenu();
};

TEST_F(MenuItemImagesTest, ItemsWithAnImageOrACheckBecomeOwnerDrawnWithoutTheRadioMarkAndKeepTheirTexts) {
    struct Case {
        bool ownImages;
        std::vector<int> ownerDrawn;
    };
    for (const Case& c : {Case{true, {0, 4}}, Case{false, {4}}}) {
        SCOPED_TRACE(c.ownImages);
        m_images.Decorate(m_menu, c.ownImages);
        EXPECT_EQ(OwnerDrawn(m_menu), c.ownerDrawn);
        EXPECT_EQ(TypeAt(m_menu, 4) & MFT_RADIOCHECK, 0u);
        EXPECT_NE(GetMenuState(m_menu, kSecondRadio, MF_BYCOMMAND) & MF_CHECKED, 0u) << "still checked";
        EXPECT_EQ(GetMenuString(m_menu, kWithImage, MF_BYCOMMAND), L"&Available");
        EXPECT_EQ(GetMenuString(m_menu, kSecondRadio, MF_BYCOMMAND), L"&Compact");
        EXPECT_TRUE(OwnerDrawn(GetSubMenu(m_menu, 5)).empty()) << "a submenu is decorated as it opens";
    }
}

TEST_F(MenuItemImagesTest, AnItemThatLostItsCheckIsPlainAgainAtTheNextOpening) {
    m_images.Decorate(m_menu, true);
    CheckMenuRadioItem(m_menu, kFirstRadio, kSecondRadio, kFirstRadio, MF_BYCOMMAND);
    m_images.Decorate(m_menu, true);
    EXPECT_EQ(OwnerDrawn(m_menu), (std::vector<int>{0, 3}));
    m_images.Decorate(GetSubMenu(m_menu, 5), true);
    EXPECT_EQ(OwnerDrawn(GetSubMenu(m_menu, 5)), std::vector<int>{0});
}

// Owner-drawn items are as large as the menus' own, and as high as their image needs; items of other owners are
// left to them.
TEST_F(MenuItemImagesTest, AnOwnerDrawnItemMeasuresAsAPlainItemOfItsTextAndOnlyOursAreMeasured) {
    m_images.Decorate(m_menu, true);
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    measure.itemID = kWithImage;
    measure.itemData = DataAt(m_menu, 0);
    ASSERT_TRUE(m_images.Measure(measure));
    const SIZE plain = MeasureMenuItem(L"&Available");
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(plain.cx));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(std::max<LONG>(plain.cy, 16 + 2)));
    MEASUREITEMSTRUCT other;
    other.CtlType = ODT_MENU;
    other.itemData = DataAt(m_menu, 0) + 100;
    EXPECT_FALSE(m_images.Measure(other));
    other.CtlType = ODT_LISTBOX;
    other.itemData = DataAt(m_menu, 0);
    EXPECT_FALSE(m_images.Measure(other));
}

}  // namespace
}  // namespace test
