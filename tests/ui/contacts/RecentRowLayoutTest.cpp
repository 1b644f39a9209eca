/*
 * Checks where a recents row puts its zones: the status icon at the left, the text after it, and
 * the optional zones packed from the right edge inwards. Zone sizes come mostly from image frames,
 * so the expected values are computed from the loaded images instead of being written as numbers.
 * The parameterised tests run once in normal and once in compact mode. The picture test sets the
 * mode itself because its expected sizes depend on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/CCustomization.h"
#include "platform/gdi/Rectangles.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/RecentRowLayout.h"

namespace test {
namespace {

using contactsui::RecentMessageKind;
using contactsui::RecentRowFlags;

constexpr plat::RECT kRow{0, 0, 300, 40};
constexpr plat::SIZE kPlayFrame{18, 18};

// Right and bottom are exclusive, so the plain difference is the size: kRow is 300 wide and 40
// high.
int Width(const plat::RECT& rect) {
    return rect.right - rect.left;
}
int Height(const plat::RECT& rect) {
    return rect.bottom - rect.top;
}

// The program's own images.
class RecentRowImagesTest : public ::testing::Test {
protected:
    // Without loaded images the frames have no width, and zones sized by them would collapse, as
    // the test of missing images shows.
    RecentRowImagesTest() { m_icons.LoadImages(CCustomization()); }

    plat::SIZE FrameOf(CAnimationSource::Slot slot) {
        return {m_icons.GetAnimation(slot).GetFrameWidth(), m_icons.GetAnimation(slot).GetFrameHeight()};
    }

    CAnimationSource m_icons;
};

// Every case in compact and in normal mode.
class RecentRowLayoutTest : public RecentRowImagesTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is true for compact mode and is passed on as the last of the layout's
    // settings.
    RecentRowLayout Layout(RecentMessageKind message, const RecentRowFlags& flags) {
        return contactsui::LayoutRecentRow(kRow, message, flags, {m_icons, kPlayFrame, GetParam()});
    }
};

// Room for the new-messages and replay zones is kept even when both are empty, so titles do not
// shift between rows. With a new-messages frame 16 wide, for example, the replay zone would end at
// 300 - 4 - 16 - 4 = 276 although no new messages are shown.
TEST_P(RecentRowLayoutTest, TitlesEndAtTheSameXWhateverTheRowShowsOfItsMessagesAndHistory) {
    const RecentRowLayout plain = Layout(RecentMessageKind::kOther, {});
    const RecentRowLayout unread = Layout(RecentMessageKind::kOther, {.unread = 3});
    const RecentRowLayout replay = Layout(RecentMessageKind::kOther, {.replayShown = true});
    EXPECT_EQ(unread.text.right, plain.text.right);
    EXPECT_EQ(replay.text.right, plain.text.right);
    EXPECT_TRUE(plat::IsRectEmpty(&plain.newMessages));
    EXPECT_TRUE(plat::IsRectEmpty(&plain.replay));
    EXPECT_EQ(unread.newMessages.right, kRow.right - 4);
    EXPECT_EQ(Width(unread.newMessages), FrameOf(CAnimationSource::kNewMessages).cx);
    EXPECT_EQ(replay.replay.right, kRow.right - 4 - FrameOf(CAnimationSource::kNewMessages).cx - 4);
    EXPECT_EQ(plain.text.right, replay.replay.left - 4);
}

TEST_P(RecentRowLayoutTest, EveryZoneTakenLiesRightToLeftInItsOrderWithGapsAndCentred) {
    const RecentRowFlags all{.replayShown = true,
                             .outgoing = true,
                             .incoming = true,
                             .solo = true,
                             .muted = true,
                             .unread = 1,
                             .logo = true,
                             .play = true};
    const RecentRowLayout layout = Layout(RecentMessageKind::kVoice, all);
    // The vector's order is the order expected from right to left, so exchanging two zones in the
    // layout fails here.
    const std::vector<plat::RECT> order{layout.newMessages, layout.replay, layout.logo,     layout.play,
                                        layout.solo,        layout.muted,  layout.outgoing, layout.incoming};
    // Starts at 296 and moves on to 4 px left of each zone. A zone ending at 296 and 18 wide
    // begins at 278, so the next must end at 274. What is left after the last zone is where the
    // text has to end.
    int right = kRow.right - 4;
    for (const plat::RECT& zone : order) {
        EXPECT_EQ(zone.right, right);
        EXPECT_GT(Width(zone), 0);
        right = zone.left - 4;
    }
    EXPECT_EQ(layout.text.right, right);
    EXPECT_TRUE(plat::IsRectEmpty(&layout.picture)) << "a voice message has no picture";
    // Centred in the row: (40 - 18) / 2 = 11.
    EXPECT_EQ(layout.play.top, (Height(kRow) - kPlayFrame.cy) / 2);
    EXPECT_EQ(layout.logo.top, layout.icon.top) << "the logo stands at the status icon's height";
    EXPECT_EQ(Width(layout.logo), Width(layout.icon));
    EXPECT_EQ(layout.text.left, layout.icon.right + 4);
}

TEST_P(RecentRowLayoutTest, ThePlayButtonIsOnlyForAVoiceMessage) {
    for (const RecentMessageKind message :
         {RecentMessageKind::kOther, RecentMessageKind::kPicture, RecentMessageKind::kLocation}) {
        // The flag asks for a play button, but the message kind overrules it and the zone stays
        // empty.
        const RecentRowLayout layout = Layout(message, {.play = true});
        EXPECT_TRUE(plat::IsRectEmpty(&layout.play));
    }
    const RecentRowLayout voice = Layout(RecentMessageKind::kVoice, {.play = true});
    EXPECT_EQ(Width(voice.play), kPlayFrame.cx);
    EXPECT_EQ(Height(voice.play), kPlayFrame.cy);
}

// A picture or location message in one mode and row height, with the zone size it should take.
struct PictureCase {
    RecentMessageKind message;
    bool compact;
    int rowHeight;
    // The zone's size; 0 for the picture symbol's or the location icon's frame.
    plat::SIZE size;
};

TEST_F(RecentRowImagesTest, APictureTakesAThumbnailBoxOrItsSymbolAndALocationItsIcon) {
    // The thumbnail box leaves 2 px above and below, so a 40 px row gives a height of 36 and a
    // width of 72. In a 60 px row the height is 56, and twice that, 112, is limited to 80.
    const std::vector<PictureCase> cases{
        {RecentMessageKind::kPicture, false, 40, {72, 36}},  // twice the box's height
        {RecentMessageKind::kPicture, false, 60, {80, 56}},  // at most 80 px wide
        {RecentMessageKind::kPicture, true, 24, {0, 0}},     // the picture symbol
        {RecentMessageKind::kLocation, false, 40, {0, 0}},   // the large location icon
        {RecentMessageKind::kLocation, true, 24, {0, 0}},    // the small one
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "compact " << c.compact << ", row " << c.rowHeight);
        const plat::RECT row{0, 0, 300, c.rowHeight};
        const RecentRowLayout layout =
            contactsui::LayoutRecentRow(row, c.message, {}, {m_icons, kPlayFrame, c.compact});
        plat::SIZE expected = c.size;
        // A width of 0 in the table means that the size is that of the image frame for this kind
        // and mode.
        if (expected.cx == 0) {
            expected = c.message == RecentMessageKind::kPicture ? FrameOf(CAnimationSource::kPicture)
                       : c.compact                              ? FrameOf(CAnimationSource::kLocationSmall)
                                                                : FrameOf(CAnimationSource::kLocationLarge);
        }
        // Stops the test if the image did not load; otherwise an empty zone would match an empty
        // frame and the case would prove nothing.
        ASSERT_GT(expected.cx, 0);
        EXPECT_EQ(Width(layout.picture), expected.cx);
        EXPECT_EQ(Height(layout.picture), expected.cy);
        EXPECT_EQ(layout.picture.top, (c.rowHeight - expected.cy) / 2);
    }
}

TEST_P(RecentRowLayoutTest, MissingImagesLeaveZonesWithoutWidthAndTheIconItsHeight) {
    // Left without LoadImages on purpose, so each frame it reports is empty.
    CAnimationSource empty;
    const RecentRowLayout layout =
        contactsui::LayoutRecentRow(kRow, RecentMessageKind::kPicture, {.unread = 2}, {empty, kPlayFrame, GetParam()});
    // The icon keeps a height fixed by the mode even with no image to measure, while its width
    // falls to 0.
    const int height = GetParam() ? 16 : 32;
    EXPECT_EQ(Height(layout.icon), height);
    EXPECT_EQ(Width(layout.icon), 0);
    EXPECT_EQ(Width(layout.newMessages), 0);
    EXPECT_EQ(layout.text.top, GetParam() ? 4 : 2);
    if (GetParam()) {
        EXPECT_TRUE(plat::IsRectEmpty(&layout.picture)) << "no picture symbol, no zone";
    } else {
        // The box is worked out from the row's height, 2 * (40 - 4), and not from an image.
        EXPECT_EQ(Width(layout.picture), 72) << "the thumbnail box needs no image";
    }
}

// Bool() supplies false and true, and the function turns them into readable suffixes for the test
// names.
INSTANTIATE_TEST_SUITE_P(Modes, RecentRowLayoutTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compact" : "Normal"; });

}  // namespace
}  // namespace test
