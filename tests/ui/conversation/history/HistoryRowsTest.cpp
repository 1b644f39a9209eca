/*
 * Checks the rules for a history row apart from any window: its status and secondary texts,
 * tooltip, failure mark, status frame, accessible text, layout and drop colour. The fixture's
 * helpers build received and sent records in a chosen state, and the tests hand them to the row
 * functions and compare plain values. Expected strings are the default wording of the text
 * structures, and expected rectangles follow from the metrics set in the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/IncomingVoiceMessage.h"
#include "ui/conversation/history/CFakeHistoryItem.h"
#include "ui/conversation/history/HistoryRows.h"

namespace {

using namespace conversation;

class HistoryRows : public ::testing::Test {
protected:
    // The constructor decides the direction: this longer form makes a received text, the short one
    // in Sent an outgoing one. The frame and accessible text tests rely on that.
    std::shared_ptr<CHistoryItem> Received(const std::wstring& text) {
        auto item = std::make_shared<CTextMessageHistoryItem>(m_bob, L"", L"", text, plat::FILETIME{});
        item->SetDeliveryStatus(0);
        return item;
    }
    std::shared_ptr<CHistoryItem> Sent(const std::wstring& text, std::uint32_t status) {
        auto item = std::make_shared<CTextMessageHistoryItem>(*m_bob, text);
        item->SetDeliveryStatus(status);
        return item;
    }
    std::shared_ptr<CHistoryItem> ReceivedVoice(bool inProgress) {
        IncomingVoiceDetails details{};
        details.sender = m_bob;
        auto item = std::make_shared<CAudioInHistoryItem>(&m_lock, details);
        item->SetInProgress(inProgress);
        return item;
    }
    std::shared_ptr<CHistoryItem> SentVoice(bool inProgress) {
        auto item = std::make_shared<CAudioOutHistoryItem>(&m_lock, "opus", "");
        item->SetInProgress(inProgress);
        return item;
    }
    std::shared_ptr<CHistoryItem> Image(bool incoming, CHistoryItemImage::Source source, std::uint32_t status) {
        auto item = std::make_shared<CHistoryItemImage>(incoming, *m_bob, L"", L"", plat::FILETIME{}, plat::FILETIME{},
                                                        "image/png", source);
        item->SetDeliveryStatus(status);
        return item;
    }

    // Voice items are given its address. They are locals of the test bodies, so they are gone
    // before the fixture and its lock.
    THREAD_MISC::CLock m_lock;
    std::shared_ptr<BUDDY_::CBuddy> m_bob =
        std::make_shared<BUDDY_::CBuddy>(L"bob", std::make_shared<THREAD_MISC::CLock>());
    HistoryTexts m_texts;
};

TEST_F(HistoryRows, TheStatusSuffixNamesTheFurthestDeliveryStepAndAFailureFirst) {
    // The furthest step wins: 0x0C is 0x04 and 0x08 together and reads as sent, 0x18 adds 0x10 to
    // 0x08 and reads as delivered, 0x30 adds 0x20 to 0x10 and reads as viewed. The failure flag
    // outranks them, even beside 0x10.
    const struct {
        std::uint32_t status;
        std::wstring suffix;
    } cases[] = {
        {kDeliveryFailed, L" - send failed"},
        {kDeliveryFailed | 0x10, L" - send failed"},
        {0x30, L" - viewed"},
        {0x18, L" - delivered"},
        {0x0C, L" - sent"},
        {0x04, L" - sending"},
        {0x01, L""},
        {0, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusSuffix(c.status, m_texts), c.suffix) << std::hex << c.status;
    }
}

TEST_F(HistoryRows, TheSecondaryTextIsTheTimeWithTheRecordsSourceProgressOrStatus) {
    // The source follows the time after two spaces, and progress or status after a dash. The
    // received camera picture carries the failure flag too, yet shows no status, because that
    // belongs to outgoing records; the sent gallery picture shows both parts.
    const struct {
        const char* name;
        std::shared_ptr<CHistoryItem> item;
        std::wstring text;
    } cases[] = {
        {"received text", Received(L"hi"), L"T"},
        {"failed text", Sent(L"hi", kDeliveryFailed), L"T - send failed"},
        {"voice arriving", ReceivedVoice(true), L"T - Receiving..."},
        {"voice being sent", SentVoice(true), L"T - Sending..."},
        {"voice done", ReceivedVoice(false), L"T"},
        {"camera picture received", Image(true, CHistoryItemImage::kCamera, kDeliveryFailed), L"T  from camera"},
        {"gallery picture sent", Image(false, CHistoryItemImage::kLibrary, kDeliveryFailed),
         L"T  from gallery - send failed"},
        {"picture of no source", Image(false, CHistoryItemImage::kUnknownSource, 0), L"T"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondaryText(*c.item, L"T", m_texts), c.text) << c.name;
    }
}

TEST_F(HistoryRows, OnlyAFailedTextOrCallAlertHasATooltipAndOnlyAFailedOutgoingOneTheMark) {
    EXPECT_EQ(RowInfoTip(*Sent(L"hi", kDeliveryFailed), m_texts), L"Alert delivery failed");
    EXPECT_TRUE(ShowsFailureMark(*Sent(L"hi", kDeliveryFailed)));
    // None of these has failed: a delivered text, a received text and a finished voice message.
    for (const auto& item : {Sent(L"hi", 0x10), Received(L"hi"), ReceivedVoice(false)}) {
        EXPECT_EQ(RowInfoTip(*item, m_texts), L"");
        EXPECT_FALSE(ShowsFailureMark(*item));
    }
}

TEST_F(HistoryRows, TheStatusFrameTellsDirectionAndWhetherTheDeliveryIsSettled) {
    const auto pending = Sent(L"pending", 0x04);
    pending->SetUniqueServerId("server-1");
    const auto unnumbered = Sent(L"hi", 0x04);
    unnumbered->SetUniqueServerId("");
    const auto delivered = Sent(L"delivered", 0x10);
    delivered->SetUniqueServerId("server-2");
    const auto waiting = Received(L"waiting");
    // Replaces the status 0 that Received has set.
    waiting->SetDeliveryStatus(kIncomingPending);
    // The frame is 0 for received and 1 for sent, plus 2 while the delivery is unsettled. With a
    // server id, a sent text at 0x04 gives 1 + 2 = 3, and at 0x10 it is settled and gives 1.
    const struct {
        const char* name;
        std::shared_ptr<CHistoryItem> item;
        int frame;
    } cases[] = {
        {"received", Received(L"hi"), 0}, {"received and pending", waiting, 2}, {"sent, no server id", unnumbered, 1},
        {"sent, unanswered", pending, 3}, {"sent, delivered", delivered, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusFrame(*c.item), c.frame) << c.name;
        EXPECT_TRUE(HasStatusFrame(*c.item)) << c.name;
    }
    EXPECT_FALSE(HasStatusFrame(CFakeHistoryItem(L"a", L"b")));
}

TEST_F(HistoryRows, TheAccessibleTextNamesTheDirectionAndAnUnreadIncomingMessage) {
    const HistoryAccessibleTexts texts;
    const auto unread = Received(L"hi");
    EXPECT_EQ(AccessibleRowText(*unread, L"bob", L"12:00", texts), L"New Message from bob 12:00");
    // Reading the message must drop only the word "New"; direction, name and time stay.
    unread->SetRead(true);
    EXPECT_EQ(AccessibleRowText(*unread, L"bob", L"12:00", texts), L"Message from bob 12:00");
    EXPECT_EQ(AccessibleRowText(*Sent(L"hi", 0), L"bob", L"12:00", texts), L"Message to bob 12:00");
}

// Row 40 high, margins 4 and 2, in a list 300 wide.
TEST_F(HistoryRows, TheIconStandsAtTheTextsRightEndCentredWithThePlayingMarkBeforeIt) {
    HistoryRowMetrics metrics;
    metrics.rowHeight = 40;
    metrics.imageSymbol = {16, 16};
    metrics.locationIcon = {20, 20};
    metrics.voiceFrame = {32, 16};
    metrics.playingMark = {16, 16};
    const plat::RECT row{0, 80, 300, 120};
    const CFakeHistoryItem fake(L"Load full history", L"");
    // The row for loading the full history has no icon, so its text fills the row within the
    // margins: 0 + 4, 80 + 2, 300 - 4 and 120 - 2.
    const auto loadFull = LayOutHistoryRow(fake, true, row, metrics, false);
    EXPECT_EQ(loadFull.text, (plat::RECT{4, 82, 296, 118}));
    EXPECT_EQ(loadFull.icon, plat::RECT{});

    // Laid out from the right: the 32 wide icon ends at 296 and starts at 264, the 16 wide playing
    // mark starts at 248, and the text ends there. Both marks are 16 high, so they start at 80 +
    // (40 - 16) / 2 = 92.
    const auto voice = LayOutHistoryRow(*ReceivedVoice(false), false, row, metrics, true);
    EXPECT_EQ(voice.icon, (plat::RECT{264, 92, 296, 108}));
    EXPECT_EQ(voice.playing, (plat::RECT{248, 92, 264, 108}));
    EXPECT_EQ(voice.text, (plat::RECT{8, 82, 248, 118}));

    // In the normal style a picture takes the 36 pixels between the vertical margins and a width
    // of 72, so it starts at 296 - 72 = 224.
    const auto picture = LayOutHistoryRow(*Image(true, CHistoryItemImage::kCamera, 0), false, row, metrics, false);
    EXPECT_EQ(picture.icon, (plat::RECT{224, 82, 296, 118}));
    // The compact style shows the 16 × 16 image symbol instead, starting at 296 - 16 = 280 and
    // centred in the row.
    metrics.style = 1;
    const auto compact = LayOutHistoryRow(*Image(true, CHistoryItemImage::kCamera, 0), false, row, metrics, false);
    EXPECT_EQ(compact.icon, (plat::RECT{280, 92, 296, 108}));
}

// A text rectangle 200 wide and 36 high, lines 14 high, a 16 × 16 status frame.
TEST_F(HistoryRows, TheTextsStandOnTwoLinesOrOneAndTheSecondaryOneOnlyWithRoomForIt) {
    const plat::RECT text{8, 82, 208, 118};
    // Two lines take 28 of 36 pixels, so they start at 82 + 4 = 86; one line starts at 82 + 11 =
    // 93. The frame moves only the main text, to 8 + 16 + 4 = 28. In the compact style the
    // secondary text starts where the main one ends: a width of 169 gives 197 and leaves 11
    // pixels, enough to show it, while 170 leaves 10, too few.
    const struct {
        const char* name;
        int style;
        int mainWidth;
        plat::SIZE frame;
        plat::RECT main;
        plat::RECT secondary;
        bool shows;
    } cases[] = {
        {"normal, centred two lines", 0, 60, {16, 16}, {28, 86, 208, 100}, {8, 100, 208, 114}, true},
        {"normal, no frame", 0, 60, {0, 0}, {8, 86, 208, 100}, {8, 100, 208, 114}, true},
        {"compact, after the main text", 1, 60, {16, 16}, {28, 93, 208, 107}, {88, 93, 208, 107}, true},
        {"compact, 11 pixels left", 1, 169, {16, 16}, {28, 93, 208, 107}, {197, 93, 208, 107}, true},
        {"compact, 10 pixels left", 1, 170, {16, 16}, {28, 93, 208, 107}, {198, 93, 208, 107}, false},
        {"another style, from the top", 2, 60, {0, 0}, {8, 82, 208, 96}, {8, 96, 208, 110}, true},
    };
    for (const auto& c : cases) {
        const auto lines = PlaceHistoryTexts(text, c.style, c.mainWidth, 14, c.frame);
        EXPECT_EQ(lines.main, c.main) << c.name;
        EXPECT_EQ(lines.secondary, c.secondary) << c.name;
        EXPECT_EQ(lines.showsSecondary, c.shows) << c.name;
    }
    // The frame is centred on the main line, not on the whole rectangle: that line runs from 86 to
    // 100 with its middle at 93, so the frame runs from 85 to 101.
    EXPECT_EQ(PlaceHistoryTexts(text, 0, 60, 14, {16, 16}).statusFrame, (plat::RECT{8, 85, 24, 101}));
}

TEST_F(HistoryRows, ADropHighlightMixesTheWindowAndHighlightColoursChannelByChannel) {
    // The expected values fit weights of 159 for the window and 96 for the highlight out of 255,
    // rounded down: for blue below, 159 + 215 × 96 / 255 is 239.94 and gives 239.
    EXPECT_EQ(DropHighlightColour(plat::RGB(255, 255, 255), plat::RGB(0, 0, 0)), plat::RGB(159, 159, 159));
    EXPECT_EQ(DropHighlightColour(plat::RGB(255, 255, 255), plat::RGB(0, 120, 215)), plat::RGB(159, 204, 239));
    EXPECT_EQ(DropHighlightColour(plat::RGB(0, 0, 0), plat::RGB(255, 255, 255)), plat::RGB(96, 96, 96));
}

}  // namespace
