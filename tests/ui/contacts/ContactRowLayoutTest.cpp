/*
 * Checks the rectangles that CContactDrawing's Layout gives a 240 by 40 row, and that painting
 * keeps to them. Each test runs twice, with the compact flag on and off, and expectations that
 * depend on the mode read it from GetParam. The layout tests compare zones with each other or with
 * fixed distances. The status line test goes further: it measures the name, sizes a row to leave
 * an exact number of pixels, paints it with DrawItem and searches the bitmap for ink.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CrosslinkInfo.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "tests/support/DrawingSurface.h"
#include "tests/ui/contacts/ContactRowsFixture.h"

namespace test {
namespace {

constexpr plat::RECT kRow{0, 0, 240, 40};

// Every case in compact and in normal mode.
class ContactRowLayoutTest : public ContactRowsFixture, public ::testing::WithParamInterface<bool> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used here
    // already.
    ContactRowLayoutTest() { Drawing().SetCompact(GetParam()); }

    // The drawing is a parameter so that a test can lay out with one of its own. The replay, solo
    // and muted flags are passed as false, which leaves those zones out.
    RowLayout LayoutOf(CContactDrawing& drawing, const std::shared_ptr<BUDDY_::CItem>& item, plat::RECT row = kRow) {
        RowLayout layout;
        drawing.Layout(row, item, nullptr, true, true, false, false, false, false, layout);
        return layout;
    }

    // Whether anything but the row's background was painted from `left` to `right` in the lines `top` to `bottom`.
    static bool PaintedRightOf(const DrawingSurface& surface, int left, int top, int bottom, int right) {
        // The top left pixel stands for the background, so the comparison holds as long as nothing
        // is drawn in that corner.
        const std::uint32_t background = surface.At(0, 0);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (surface.At(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_P(ContactRowLayoutTest, NamesEndAtTheSameXWithAndWithoutUnreadMessages) {
    const auto unread = Contact(L"bob");
    unread->AddUnreadId("1");
    const RowLayout withBadge = LayoutOf(Drawing(), unread);
    const RowLayout without = LayoutOf(Drawing(), Contact(L"carol"));
    EXPECT_EQ(withBadge.text.right, without.text.right);
    EXPECT_FALSE(plat::IsRectEmpty(&withBadge.newMessages));
    EXPECT_TRUE(plat::IsRectEmpty(&without.newMessages));
    // The name ends 4 px before the badge, less the history button's frame width and its own gap
    // of 4. With a frame 16 px wide that would be 24 px left of the badge, although this layout
    // does not show the button.
    EXPECT_EQ(withBadge.text.right,
              withBadge.newMessages.left - 4 - (m_icons.GetAnimation(CAnimationSource::kReplay).GetFrameWidth() + 4))
        << "the history button's zone is reserved behind the badge";
}

TEST_P(ContactRowLayoutTest, AMissingStatusStripStillGivesTheIconItsHeight) {
    // No images are loaded into this source, so the icon has no width to take from a strip and its
    // height must come from the mode: 16 or 32.
    CAnimationSource empty;
    CContactDrawing drawing(m_client, nullptr, empty, [] {});
    // The fixture's constructor set the mode on its own drawing; this one needs it separately.
    drawing.SetCompact(GetParam());
    const RowLayout layout = LayoutOf(drawing, Contact(L"bob"));
    const int height = GetParam() ? 16 : 32;
    EXPECT_EQ(layout.icon.bottom - layout.icon.top, height);
    EXPECT_EQ(layout.icon.right - layout.icon.left, 0);
    // Centred in the 40 px row, the icon starts at (40 - 16) / 2 = 12 in compact mode and at (40 -
    // 32) / 2 = 4 in normal mode.
    EXPECT_EQ(layout.icon.top, (kRow.bottom - height) / 2);
    EXPECT_EQ(layout.text.left, 8);
    // The text ends at 240 - 4 - 8 = 228: the right margin of 4, and two gaps of 4 for zones that
    // have no width themselves.
    EXPECT_EQ(layout.text.right, kRow.right - 4 - 2 * 4) << "the new-messages and history zones reserve their gaps";
}

TEST_P(ContactRowLayoutTest, TheLogoZoneSitsAtTheIconsHeight) {
    const auto link = std::make_shared<CrosslinkInfo>();
    link->companyLogo = L"https://acme.example/logo.png";
    const auto partner = Contact(L"dave");
    partner->SetCrosslink(link);
    const RowLayout layout = LayoutOf(Drawing(), partner);
    ASSERT_FALSE(plat::IsRectEmpty(&layout.logo));
    EXPECT_EQ(layout.logo.top, layout.icon.top);
    EXPECT_EQ(layout.logo.bottom - layout.logo.top, layout.icon.bottom - layout.icon.top);
    EXPECT_EQ(layout.logo.right - layout.logo.left, layout.icon.right - layout.icon.left);
    const RowLayout plain = LayoutOf(Drawing(), Contact(L"bob"));
    EXPECT_TRUE(plat::IsRectEmpty(&plain.logo));
}

// The status line starts after the name (compact) or below it (normal); it is drawn only while more than 10 px are
// left for it before the text's end.
TEST_P(ContactRowLayoutTest, TheStatusLineIsSkippedWithTenPixelsLeftAndDrawnWithEleven) {
    const bool compact = GetParam();
    Drawing().SetFonts(plat::GetStockFont(plat::DEFAULT_GUI_FONT), nullptr);
    const auto bob = Contact(L"bob");
    DrawingSurface measure(10, 10);
    plat::SelectFont(measure.dc(), Drawing().GetRegularFont());
    plat::RECT name{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and grows the rectangle to the text's size, so name.right becomes
    // the width and name.bottom the height. The trailing blank belongs to the name as BuildTexts
    // returns it and has to be measured too.
    plat::DrawText(measure.dc(), bob->GetDisplayName() + L" ", &name,
                   plat::DT_CALCRECT | plat::DT_NOPREFIX | plat::DT_EXPANDTABS | plat::DT_SINGLELINE);
    for (const int left : {10, 11}) {
        RowLayout layout;
        Drawing().Layout(kRow, bob, nullptr, true, false, false, false, false, false, layout);
        const int statusLeft = layout.text.left + (compact ? name.right : 0);
        plat::RECT row = kRow;
        // The distance from the text's end to the row's end does not depend on the width, so
        // resizing the row moves both together. If the text ended at 220 and the status began at
        // 60, left = 10 would give a row of 240 + 60 + 10 - 220 = 90 and a text end of 70, which
        // is 10 px after the status begins.
        row.right += statusLeft + left - layout.text.right;
        DrawingSurface surface(row.right, row.bottom);
        Drawing().DrawItem(bob, nullptr, surface.dc(), row, false, false, false, false, false, nullptr);
        // The block of lines is centred in the text zone, counted in half lines rounded up. For a
        // name 13 px high half is 7: in a zone of 40 px the compact block of 14 starts at 13, and
        // the normal block of 28 starts at 6 with its status line at 19.
        const int half = (name.bottom + 1) / 2;
        const int top = layout.text.top + (layout.text.bottom - layout.text.top - (compact ? 2 : 4) * half) / 2;
        const int statusTop = compact ? top : top + name.bottom;
        // The search begins behind the name in compact mode and below it in normal mode, so the
        // name's own pixels are not taken for a status line.
        EXPECT_EQ(PaintedRightOf(surface, statusLeft, statusTop, row.bottom, row.right), left == 11) << left;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ContactRowLayoutTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Compact" : "Normal");
                         });

}  // namespace
}  // namespace test
