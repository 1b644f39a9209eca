/*
 * Paints recents rows into bitmaps and checks the pixels. Some tests match a stored reference
 * image. Others paint two rows that differ in one respect, and the bounds of the differing pixels
 * then show where that one thing was drawn, whatever the rest looks like. The rows are filled in
 * by hand, so texts, play state and the unanswered mark are inputs here and not worked out from a
 * history. Second lines and status frames are also asked for directly, without painting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "foundation/CLock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/IncomingVoiceMessage.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "tests/support/DrawingSurface.h"
#include "tests/support/ReferenceImage.h"
#include "tests/ui/contacts/ContactRowsFixture.h"
#include "ui/contacts/rows/RecentRowDrawing.h"

namespace test {
namespace {

using contactsui::RecentRow;
using contactsui::RecentRowDrawing;
using contactsui::RecentRowFacts;

constexpr plat::RECT kRecentRowPaintingRow{0, 0, 260, 40};

// The bounds of the pixels that differ between two renderings, empty when none do.
plat::RECT Differences(const DrawingSurface& a, const DrawingSurface& b, const plat::RECT& area) {
    // The bounds start inside out, so the first differing pixel sets all four edges. A single
    // difference at (5, 7) gives {5, 7, 6, 8}, as right and bottom are exclusive. With no
    // difference left stays at or beyond right, which the return turns into an empty rectangle.
    plat::RECT bounds{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                bounds = {std::min<int>(bounds.left, x), std::min<int>(bounds.top, y),
                          std::max<int>(bounds.right, x + 1), std::max<int>(bounds.bottom, y + 1)};
            }
        }
    }
    return bounds.left < bounds.right ? bounds : plat::RECT{0, 0, 0, 0};
}

// Recents rows painted into a bitmap as the tab's owner draw paints them, with the program's own images.
class RecentRowPaintingTest : public ContactRowsFixture {
protected:
    RecentRowPaintingTest() {
        // The compact test measures a title with this same stock font, so the two must be changed
        // together.
        m_drawing.SetFonts(plat::GetStockFont(plat::DEFAULT_GUI_FONT), nullptr);
        m_drawing.LoadImages();
        m_bob->SetFullName(L"Bob Builder");
    }

    // The row shows the texts given here, not the message's own "hi"; the message and the partner
    // serve the status picture and the kind of row.
    RecentRow TextRow(const std::wstring& title, const std::wstring& second) {
        RecentRow row;
        row.message = std::make_shared<CTextMessageHistoryItem>(*m_bob, L"hi");
        row.partner = m_bob;
        row.texts = {title, second};
        return row;
    }
    // A received message from bob with no author name. Its play state and flags keep their
    // defaults, so tests that want a button set both.
    RecentRow VoiceRow() {
        RecentRow row;
        row.message = std::make_shared<CAudioInHistoryItem>(
            &m_itemLock, IncomingVoiceDetails{plat::FILETIME{}, "opus", m_bob, L"", L"", nullptr});
        row.partner = m_bob;
        row.texts = {L"Bob Builder ", L"5 minutes ago"};
        return row;
    }
    void Paint(const RecentRow& row, DrawingSurface& surface, bool selected = false,
               plat::RECT rect = kRecentRowPaintingRow) {
        // The point (-1, -1) lies outside every rectangle painted through this helper, as they all
        // start at (0, 0).
        m_drawing.Draw(row, surface.dc(), rect, selected, false, false, nullptr, {-1, -1});
    }
    ::testing::AssertionResult Matches(const DrawingSurface& surface, const std::string& name) {
        return MatchesReference(surface.Bitmap(), std::string(TALVIK_UI_CONTACTS_REFERENCES "/") + name + ".png");
    }

    THREAD_MISC::CLock m_itemLock;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = Contact(L"bob");
    // The client and the images belong to the base fixture, so they are constructed before the
    // drawing and destroyed after it.
    RecentRowDrawing m_drawing{m_client, m_icons};
};

TEST_F(RecentRowPaintingTest, ATextRowShowsItsTitleAndAgeBehindTheMessagesStatus) {
    DrawingSurface surface(260, 40);
    Paint(TextRow(L"Bob Builder: hi there ", L"2 minutes ago"), surface);
    EXPECT_TRUE(Matches(surface, "recents-text"));
}

TEST_F(RecentRowPaintingTest, ASelectedUnansweredVoiceRowIsBoldWithTheMarkerAndThePlayButton) {
    RecentRow row = VoiceRow();
    row.unanswered = true;
    // The play state picks the button's frame and the flag below reserves its zone in the layout;
    // the button needs both.
    row.playState = RecentRowFacts::kPlay;
    row.flags.play = true;
    DrawingSurface surface(260, 40);
    Paint(row, surface, true);
    EXPECT_TRUE(Matches(surface, "recents-unanswered-play"));
}

TEST_F(RecentRowPaintingTest, TheUnansweredMarkerSits1PxFromTheTopAndRightEdges) {
    RecentRow answered = VoiceRow();
    // An unanswered row has a bold title, which would differ between the two paintings and stretch
    // the bounds beyond the marker. Without a title the marker is what remains.
    answered.texts.title.clear();
    RecentRow unanswered = answered;
    unanswered.unanswered = true;
    DrawingSurface plain(260, 40);
    DrawingSurface marked(260, 40);
    Paint(answered, plain);
    Paint(unanswered, marked);
    // Where the marker's own picture has visible pixels, drawn alone at the origin.
    CAnimation image;
    // The marker's picture may have transparent margins, which a comparison of pixels cannot see.
    // Drawing it alone on a blank surface tells where its visible part begins and ends.
    ASSERT_TRUE(image.SetBitmap(m_customization->LoadPng401(plat::CLR_NONE)));
    const int width = image.GetBitmapWidth();
    // One frame as wide as the bitmap, so frame 0 is the whole picture.
    ASSERT_TRUE(image.SetFrameWidth(width));
    DrawingSurface blank(width, image.GetBitmapHeight());
    DrawingSurface alone(width, image.GetBitmapHeight());
    image.DrawFrame(alone.dc(), 0, 0, 0, 255);
    const plat::RECT visible = Differences(blank, alone, {0, 0, width, image.GetBitmapHeight()});
    const plat::RECT marker = Differences(plain, marked, kRecentRowPaintingRow);
    ASSERT_FALSE(plat::IsRectEmpty(&marker));
    EXPECT_EQ(marker.top, 1 + visible.top);
    // The picture's box ends 1 px before the row's edge, and the visible part is offset within it.
    // For a picture 10 wide whose visible pixels end at 8, the marker would end at 260 - 1 - 10 +
    // 8 = 257.
    EXPECT_EQ(marker.right, kRecentRowPaintingRow.right - 1 - width + visible.right);
}

TEST_F(RecentRowPaintingTest, ThePlayingRowShowsTheStopFrameAndAnUnselectedOneNoButton) {
    RecentRow play = VoiceRow();
    play.flags.play = true;
    play.playState = RecentRowFacts::kPlay;
    // The copies keep flags.play, so all three rows have the same layout and differ only in what
    // is drawn in the play zone.
    RecentRow stop = play;
    stop.playState = RecentRowFacts::kStop;
    RecentRow none = play;
    none.playState = RecentRowFacts::kNoButton;
    DrawingSurface played(260, 40);
    DrawingSurface stopped(260, 40);
    DrawingSurface without(260, 40);
    Paint(play, played);
    Paint(stop, stopped);
    Paint(none, without);
    const plat::RECT zone = m_drawing.Layout(kRecentRowPaintingRow, play).play;
    ASSERT_FALSE(plat::IsRectEmpty(&zone));
    // Play and stop are both drawn in the same zone, so a difference proves that two distinct
    // frames are used.
    const plat::RECT frames = Differences(played, stopped, kRecentRowPaintingRow);
    EXPECT_FALSE(plat::IsRectEmpty(&frames)) << "two frames";
    const plat::RECT button = Differences(played, without, kRecentRowPaintingRow);
    ASSERT_FALSE(plat::IsRectEmpty(&button));
    // Checked as lying within the zone and not as filling it, since transparent edges of the frame
    // leave no difference.
    EXPECT_GE(button.left, zone.left);
    EXPECT_LE(button.right, zone.right);
}

// The second line is drawn only if at least 11 px remain for it behind the title. The test works
// out where that line would start, then paints rows whose widths leave it exactly 10 and 11 px.
TEST_F(RecentRowPaintingTest, InCompactModeTheSecondLineNeedsElevenPixels) {
    m_drawing.SetCompact(true);
    const RecentRow row = TextRow(L"Bob", L"2 minutes ago");
    // The title's width, in the list's font the rows copy.
    DrawingSurface measure(10, 10);
    // The earlier font is put back after measuring, so the stock font does not stay selected in
    // the surface's DC.
    const plat::HFONT previous = plat::SelectFont(measure.dc(), plat::GetStockFont(plat::DEFAULT_GUI_FONT));
    plat::RECT title{0, 0, 0, 0};
    plat::DrawText(measure.dc(), row.texts.title, &title, plat::DT_CALCRECT | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    plat::SelectFont(measure.dc(), previous);
    // A row of ample width, used only to read where the text begins and how much the zones take at
    // the right; both are then applied to the narrow rows.
    const plat::RECT wide{0, 0, 400, 20};
    const plat::RECT text = m_drawing.Layout(wide, row).text;
    // Start of the text, the status frame, a 4 px gap, the title and another 4 px gap.
    const int secondLeft = text.left + m_icons.GetAnimation(CAnimationSource::kMessageStatus).GetFrameWidth() + 4 +
                           (title.right - title.left) + 4;
    const int textEnd = wide.right - text.right;  // what the zones take from the row's width
    for (const int room : {10, 11}) {
        SCOPED_TRACE(room);
        // If the second line started at 100 and the zones took 30, the widths would be 140 and
        // 141, and the text would end at 110 and 111.
        const int width = secondLeft + room + textEnd;
        const plat::RECT rect{0, 0, width, 20};
        DrawingSurface with(width, 20);
        DrawingSurface without(width, 20);
        Paint(row, with, false, rect);
        RecentRow titleOnly = row;
        // The same row without its second line is the reference: no difference means that the line
        // was not drawn.
        titleOnly.texts.second.clear();
        Paint(titleOnly, without, false, rect);
        const plat::RECT second = Differences(with, without, rect);
        EXPECT_EQ(plat::IsRectEmpty(&second), room == 10);
    }
}

TEST_F(RecentRowPaintingTest, APicturesSourceFollowsTheSecondLineAndACompactRowShowsItsSymbol) {
    // The rows made here differ only in the image's source, so the ending of the second line can
    // come from nothing else.
    const auto picture = [this](CHistoryItemImage::Source source) {
        RecentRow row;
        row.message = std::make_shared<CHistoryItemImage>(true, *m_bob, L"", L"", plat::FILETIME{}, plat::FILETIME{},
                                                          "image/jpeg", source);
        row.partner = m_bob;
        row.texts = {L"Bob Builder", L"2 minutes ago"};
        return row;
    };
    EXPECT_EQ(m_drawing.SecondLine(picture(CHistoryItemImage::kCamera)), L"2 minutes ago  from camera");
    EXPECT_EQ(m_drawing.SecondLine(picture(CHistoryItemImage::kLibrary)), L"2 minutes ago  from gallery");
    // An unknown source adds nothing, not even the two separating spaces; nor does a message that
    // is not a picture, as the next line shows.
    EXPECT_EQ(m_drawing.SecondLine(picture(CHistoryItemImage::kUnknownSource)), L"2 minutes ago");
    EXPECT_EQ(m_drawing.SecondLine(VoiceRow()), L"5 minutes ago");
    m_drawing.SetCompact(true);
    DrawingSurface surface(260, 20);
    Paint(picture(CHistoryItemImage::kCamera), surface, false, {0, 0, 260, 20});
    EXPECT_TRUE(Matches(surface, "recents-compact-picture"));
}

TEST_F(RecentRowPaintingTest, TheMessagesStatusTellsSentFromReceivedAndAnAuthorWhileATalkIsSetUp) {
    // The frame depends on direction, partner and activity together. The same received message
    // gives 0 at rest and 2 once outgoingSetUp, the second of the three activity flags, is true; a
    // sent one gives 3 for a contact but 1 for a channel.
    EXPECT_EQ(RecentRowDrawing::MessageStatusFrame(*TextRow(L"", L"").message, m_bob, {}), 3) << "sent, not settled";
    EXPECT_EQ(RecentRowDrawing::MessageStatusFrame(*VoiceRow().message, m_bob, {}), 0) << "received";
    // A received message needs no partner to get its frame, so null is accepted here.
    EXPECT_EQ(RecentRowDrawing::MessageStatusFrame(*VoiceRow().message, nullptr, {}), 0);
    EXPECT_EQ(RecentRowDrawing::MessageStatusFrame(*TextRow(L"", L"").message, Channel(L"ops"), {}), 1)
        << "sent to a channel";
    EXPECT_EQ(RecentRowDrawing::MessageStatusFrame(*VoiceRow().message, m_bob, {false, true, false}), 2)
        << "received from its author while a talk is set up";
}

TEST_F(RecentRowPaintingTest, NothingIsPaintedWithoutAMessageOrADc) {
    DrawingSurface surface(20, 20);
    // A default row has no message. The flags are true so that any highlight drawn before the
    // check for a message would show on the surface.
    m_drawing.Draw(RecentRow{}, surface.dc(), {0, 0, 20, 20}, true, true, true, nullptr, {-1, -1});
    // With no DC there is nothing to draw on, so this call only has to return.
    m_drawing.Draw(VoiceRow(), nullptr, {0, 0, 20, 20}, true, true, true, nullptr, {-1, -1});
    // Opaque white is the surface's colour before any painting, so the middle pixel must still
    // have it.
    EXPECT_EQ(surface.At(10, 10), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace test
