/*
 * Paints single rows with CContactDrawing's DrawItem into bitmaps and compares them with stored
 * reference pictures, with each other, or with the untouched white surface. Where a test has to
 * look into one badge, it calls Layout with the same row rectangle to learn where that badge was
 * painted. Hovering needs the live list view as well: PointAt moves the real pointer over it, and
 * the next DrawItem call, given that list, shows the effect. The pointer therefore has to be in
 * place before the row is painted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/DrawingSurface.h"
#include "tests/support/ReferenceImage.h"
#include "tests/ui/contacts/ContactRowsFixture.h"

namespace test {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Rows painted into a bitmap as the list's owner draw paints them, compared with their reference pictures.
class ContactRowPaintingTest : public ContactRowsFixture {
protected:
    ContactRowPaintingTest() { Drawing().SetFonts(plat::GetStockFont(plat::DEFAULT_GUI_FONT), nullptr); }

    ::testing::AssertionResult Matches(const DrawingSurface& surface, const std::string& name) {
        return MatchesReference(surface.Bitmap(), std::string(TALVIK_UI_CONTACTS_REFERENCES "/") + name + ".png");
    }
    // The pointer over a point of the list's client area.
    void PointAt(plat::POINT client) {
        plat::ClientToScreen(m_list.List(), &client);
        plat::InjectMouse(plat::WM_MOUSEMOVE, client);
        RunQueueUntilIdle();
    }

    ListViewHost m_list{plat::LVS_OWNERDRAWFIXED, 3};
};

TEST_F(ContactRowPaintingTest, ACompactRowWithUnreadMessagesCentresTheCountInWhiteOnTheBadge) {
    Drawing().SetCompact(true);
    const auto bob = Contact(L"bob");
    bob->SetStatusInfo(CStatusRecord{L"a status message long enough to be cut", 2});
    for (const char* id : {"1", "2", "3"}) {
        bob->AddUnreadId(id);
    }
    const plat::RECT row{0, 0, 200, 20};
    DrawingSurface surface(200, 20);
    Drawing().DrawItem(bob, nullptr, surface.dc(), row, false, false, false, true, false, m_list.List());
    EXPECT_TRUE(Matches(surface, "compact-unread"));
    RowLayout layout;
    // Layout repeats the row and mode used for painting, so the badge's zone here is the one just
    // drawn. A different rectangle would make the loop below count pixels somewhere else.
    Drawing().Layout(row, bob, nullptr, true, true, false, false, false, false, layout);
    int white = 0;
    for (int y = layout.newMessages.top; y < layout.newMessages.bottom; ++y) {
        for (int x = layout.newMessages.left; x < layout.newMessages.right; ++x) {
            white += surface.At(x, y) == kWhite ? 1 : 0;
        }
    }
    EXPECT_GT(white, 0) << "the count";
}

TEST_F(ContactRowPaintingTest, ASelectedRowShowsTheHistoryButton) {
    const auto bob = Contact(L"bob");
    DrawingSurface surface(200, 40);
    // The two leading flags are what sets this row apart from the unselected ones painted in the
    // other tests.
    Drawing().DrawItem(bob, nullptr, surface.dc(), {0, 0, 200, 40}, true, true, false, true, false, m_list.List());
    EXPECT_TRUE(Matches(surface, "selected-history"));
}

TEST_F(ContactRowPaintingTest, AChannelMembersMutedBadgeIsDrawnLighterWhileHovered) {
    Drawing().SetCompact(true);
    const auto bob = Contact(L"bob");
    const auto ops = Channel(L"ops");
    ops->AddUserMutedLocally(L"bob");
    const plat::RECT row{0, 0, 200, 20};
    RowLayout layout;
    Drawing().Layout(row, bob, ops, true, true, false, false, false, true, layout);
    // The test stops here if the zone is empty, because the pointer would otherwise be sent to a
    // point that lies on no badge.
    ASSERT_FALSE(plat::IsRectEmpty(&layout.muted));
    // The bitmap's row starts at 0, 0 like the list's client area, which is why a point taken from
    // the layout can serve as a client point of the list.
    PointAt({(layout.muted.left + layout.muted.right) / 2, (layout.muted.top + layout.muted.bottom) / 2});
    DrawingSurface hovered(200, 20);
    Drawing().DrawItem(bob, ops, hovered.dc(), row, false, false, false, true, false, m_list.List());
    EXPECT_TRUE(Matches(hovered, "muted-hovered"));

    // The pointer leaves the badge for the row's corner. Both DrawItem calls get the same
    // arguments apart from the surface, so any difference between the bitmaps comes from this
    // move.
    PointAt({2, 2});
    DrawingSurface plain(200, 20);
    Drawing().DrawItem(bob, ops, plain.dc(), row, false, false, false, true, false, m_list.List());
    int lighter = 0;
    for (int y = layout.muted.top; y < layout.muted.bottom; ++y) {
        for (int x = layout.muted.left; x < layout.muted.right; ++x) {
            // Counts the pixels that differ in either direction; the shade of the hovered badge is
            // settled by the reference picture above.
            lighter += hovered.At(x, y) != plain.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(lighter, 0) << "opaque without the pointer over it";
}

TEST_F(ContactRowPaintingTest, ADragImageRowHasNoBadges) {
    const auto bob = Contact(L"bob");
    bob->AddUnreadId("1");
    bob->SetOutgoingRecipient(true);
    DrawingSurface surface(200, 40);
    // The flags are those of the selected row in the history test except for the ninth, which asks
    // for a drag image. Bob has an unread message and is an outgoing recipient, so the row would
    // have badges to show without it.
    Drawing().DrawItem(bob, nullptr, surface.dc(), {0, 0, 200, 40}, true, true, false, true, true, m_list.List());
    EXPECT_TRUE(Matches(surface, "drag-image"));
}

TEST_F(ContactRowPaintingTest, ControlCharactersOfAStatusMessageArePaintedAsBlanks) {
    const auto bob = Contact(L"bob");
    const auto carol = Contact(L"carol");
    // Tab and line feed each stand where the other text has one blank, and both texts are 11
    // characters long. A tab that was expanded, or a line feed that broke the line, would shift
    // the pixels after it.
    bob->SetStatusInfo(CStatusRecord{L"on\tthe\nroad", 2});
    carol->SetStatusInfo(CStatusRecord{L"on the road", 2});
    DrawingSurface withControls(200, 40);
    DrawingSurface withBlanks(200, 40);
    Drawing().DrawItem(bob, nullptr, withControls.dc(), {0, 0, 200, 40}, false, false, false, false, false, nullptr);
    Drawing().DrawItem(carol, nullptr, withBlanks.dc(), {0, 0, 200, 40}, false, false, false, false, false, nullptr);
    // The two names differ, so only the lower half of the row, where the status line is, can be
    // compared.
    for (int y = 20; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            // An assertion ends the test at the first differing pixel; an expectation could report
            // up to 20 * 200 = 4000 of them.
            ASSERT_EQ(withControls.At(x, y), withBlanks.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(ContactRowPaintingTest, NothingIsPaintedWithoutADcOrAnItem) {
    DrawingSurface surface(20, 20);
    Drawing().DrawItem(nullptr, nullptr, surface.dc(), {0, 0, 20, 20}, true, true, true, true, false, nullptr);
    // Without a device context there is no bitmap to inspect, so this call merely has to return.
    // The pixel checked below speaks for the call without an item.
    Drawing().DrawItem(Contact(L"bob"), nullptr, nullptr, {0, 0, 20, 20}, true, true, true, true, false, nullptr);
    EXPECT_EQ(surface.At(10, 10), kWhite);
}

}  // namespace
}  // namespace test
