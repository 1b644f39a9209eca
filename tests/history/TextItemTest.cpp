/*
 * Tests text messages and call alerts as history items: how they are read from JSON, kept in the
 * database, searched, titled and given a delivery status. Most tests build an item from a contact
 * or from a JSON object, then look at its getters, its written JSON or its row. The fixture
 * supplies the clock and the database, and its two round-trip helpers read a written item back
 * into an empty one. Status values recur throughout: 4 for a newly made sent item, 8 after a good
 * result, 16 for a received one and 0xFF0000 for a failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/Clocks.h"
#include "history/CAudioHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/HistoryTime.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/ItemDatabaseFixture.h"

namespace {

using history_test::Describe;
using history_test::ItemJson;
using history_test::ParseJson;

// Sixteen hex digits, two for each of the eight bytes of a time; the sent time test shows that 15
// or 17 digits do not decode.
constexpr char kTime[] = "00d0f1b6a5e0d301";

// An object of a text item of the current form with the given members after the common ones.
Json::Value TextJson(const std::string& members) {
    // The members are spliced in behind the id, so a non-empty string has to begin with a comma.
    // The id is the same for every object made here.
    return ParseJson(std::string(R"({"in":0,"time":")") + kTime + R"(","id":"0123456789abcdef0123456789abcdef")" +
                     members + "}");
}

class TextItemTest : public history_test::ItemDatabaseFixture {
protected:
    // Sent items take their time from this clock, which makes the sent time differences below
    // exact.
    TextItemTest() { m_clock->SetUnixMs(1700000000000); }

    // The item written to the database and read back into an empty item of its kind.
    template <class Item>
    std::unique_ptr<Item> ThroughDatabase(const Item& item) {
        // The row is found again by the history id, so the item must have one before it is passed
        // in.
        Insert(item);
        return Load(std::make_unique<Item>(), item.GetHistoryId());
    }
    // The item written as JSON and read back into an empty item of its kind.
    template <class Item>
    std::unique_ptr<Item> ThroughJson(Item& item) {
        auto copy = std::make_unique<Item>();
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // recorded and the copy is returned all the same.
        EXPECT_TRUE(copy->FromJson(ParseJson(ItemJson(item))));
        return copy;
    }

    history_test::Contacts m_contacts;
    // Members are initialized in the order of their declaration, so m_contacts has to stay ahead
    // of the contacts it makes.
    std::shared_ptr<BUDDY_::CChannel> m_night = m_contacts.MakeChannel(L"Night");
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_contacts.Make(L"bob", L"Bob B");
};

// When kept is false the test stops at the rejection, and incoming and contact are not looked at.
struct DirectionCase {
    const char* members;
    bool kept;
    bool incoming;
    const wchar_t* contact;
};

// "to" names a sent item's recipient and wins over "from"; without either there is no item.
TEST_F(TextItemTest, TheKeysByDirectionMakeASentOrAReceivedItem) {
    const DirectionCase cases[] = {
        {R"(,"to":"bob","from":"alice")", true, false, L"bob"},
        {R"(,"from":"alice","author":"carl")", true, true, L"alice"},
        {R"(,"to":"","from":"alice")", true, true, L"alice"},
        {R"(,"txt":"hello")", false, false, L""},
        {R"(,"to":"","from":"")", false, false, L""},
        {R"(,"to":7,"from":["alice"])", false, false, L""},
        // Wide text ends at a null character: such a name is empty.
        {R"(,"from":"\u0000\u0000sales")", false, false, L""},
        {R"(,"to":"\u0000bob","from":"alice")", true, true, L"alice"},
    };
    for (const DirectionCase& c : cases) {
        // Both kinds of item must choose the direction by the same rules, so each case runs once
        // for a text and once for an alert.
        for (const bool alert : {false, true}) {
            std::unique_ptr<CTextHistoryItemBase> item;
            if (alert) {
                item = std::make_unique<CCallAlertHistoryItem>();
            } else {
                item = std::make_unique<CTextMessageHistoryItem>();
            }
            ASSERT_EQ(item->FromJson(TextJson(c.members)), c.kept) << c.members;
            if (c.kept) {
                EXPECT_EQ(item->IsIncoming(), c.incoming) << c.members;
                EXPECT_EQ(item->GetContactName(), c.contact) << c.members;
                // The JSON has no status here: a received item then reads as 16 and a sent one as
                // 0, not as the 4 that a newly constructed sent item starts with.
                EXPECT_EQ(item->GetDeliveryStatus(), c.incoming ? 16u : 0u) << c.members;
            }
        }
    }
}

// Only an integer from 1 to 3 is a level; a level is written and bound only for a channel.
TEST_F(TextItemTest, AnAlertLevelIsKeptOnlyFromOneToThreeAndOnlyForChannels) {
    // The level and the channel flag are judged apart. Level 2 without a channel still reads as 2
    // from the getter, but the JSON has no level and the column is NULL. The number 2.0 and the
    // string "2" are not integers and read as 0.
    const std::tuple<const char*, int, bool> cases[] = {
        {R"("level":2,"ch":true)", 2, true},    {R"("level":3,"ch":true)", 3, true},
        {R"("level":4,"ch":true)", 0, false},   {R"("level":"2","ch":true)", 0, false},
        {R"("level":2.0,"ch":true)", 0, false}, {R"("level":0,"ch":true)", 0, false},
        {R"("level":2,"ch":false)", 2, false},  {R"("level":2)", 2, false},
    };
    for (const auto& [members, level, written] : cases) {
        CCallAlertHistoryItem item;
        ASSERT_TRUE(item.FromJson(TextJson(std::string(R"(,"to":"Night",)") + members))) << members;
        EXPECT_EQ(item.GetAlertLevel(), level) << members;
        EXPECT_EQ(ItemJson(item).find("\"level\"") != std::string::npos, written) << members;
        // TextJson gives all cases the same id and one row is expected each time, so an insert has
        // to take the place of the previous case's row.
        Insert(item);
        EXPECT_EQ(Column("AlertLevel", item.GetHistoryId()),
                  (std::vector<history_test::Row>{{written ? "I:" + std::to_string(level) : "NULL"}}))
            << members;
    }
}

// A sent time equal to the item's time is not written, and an absent one reads back as the item's time; one that
// does not decode rejects the item and never leaves a partly filled time.
TEST_F(TextItemTest, TheSentTimeIsWrittenOnlyWhenItDiffers) {
    CTextMessageHistoryItem sent(*m_bob, L"hi");
    EXPECT_EQ(sent.GetSentTime().value, sent.GetTime().value);
    EXPECT_EQ(ItemJson(sent).find("\"stm\""), std::string::npos);
    EXPECT_EQ(ThroughJson(sent)->GetSentTime().value, sent.GetTime().value);

    // The clock has to move before the result is set, or the sent time would equal the item's time
    // and stay out of the JSON.
    m_clock->Advance(5000);
    sent.SetSentResult(true);
    // File times count units of 100 ns: 5000 ms are 5000 x 10000 = 50000000 units.
    EXPECT_EQ(sent.GetSentTime().value, sent.GetTime().value + 50000000);
    EXPECT_NE(ItemJson(sent).find("\"stm\":\""), std::string::npos);
    EXPECT_EQ(ThroughJson(sent)->GetSentTime().value, sent.GetSentTime().value);

    // Four, 15 and 17 digits have the wrong length. The last has the right length and seven good
    // bytes before the bad one, so it is the case that could leave a half-filled time.
    for (const char* stm : {"0102", "00d0f1b6a5e0d30", "00d0f1b6a5e0d3010", "00d0f1b6a5e0d3zz"}) {
        CTextMessageHistoryItem item;
        EXPECT_FALSE(item.FromJson(TextJson(std::string(R"(,"to":"bob","stm":")") + stm + "\""))) << stm;
        // The rejected item must still show equal times, which proves that nothing of the bad
        // value was stored.
        EXPECT_EQ(item.GetSentTime().value, item.GetTime().value) << stm;
    }
}

TEST_F(TextItemTest, AnOldSentItemTellsItsStatusInDlv) {
    // The objects have "pr" 2 as their base status. "sent" and "fail" replace it, "queued" adds 4
    // to it and gives 6, and a number or a missing "dlv" leaves the 2.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {R"("dlv":"sent")", 16}, {R"("dlv":"fail")", 0xFF0000}, {R"("dlv":"queued")", 4 | 2}, {R"("dlv":5)", 2},
        {"\"x\":0", 2},
    };
    for (const auto& [members, status] : cases) {
        CTextMessageHistoryItem item;
        ASSERT_TRUE(
            item.FromJson(ParseJson(std::string(R"({"time":")") + kTime + R"(","pr":2,"to":"bob",)" + members + "}")));
        // The object has neither "in" nor "id", unlike those from TextJson, and the item reports
        // the old form.
        EXPECT_TRUE(item.IsLegacyForm());
        EXPECT_EQ(item.GetDeliveryStatus(), status) << members;
    }
}

// Texts kept whatever their time says: an undecodable time gives an item of time 0 with an id of its own.
TEST_F(TextItemTest, ATextWithAnUndecodableTimeIsKeptWithANewId) {
    CTextMessageHistoryItem first;
    CTextMessageHistoryItem second;
    // Both items read the very same object, so differing ids show that the id is not derived from
    // the content.
    for (CTextMessageHistoryItem* item : {&first, &second}) {
        ASSERT_TRUE(item->FromJson(ParseJson(R"({"in":1,"time":"12","from":"alice","txt":"old"})")));
        EXPECT_EQ(item->GetTime().value, 0u);
        EXPECT_EQ(item->GetHistoryId().size(), 32u);
    }
    EXPECT_NE(first.GetHistoryId(), second.GetHistoryId());
    // An array is not an object and is refused, even by an item that has already been filled.
    EXPECT_FALSE(first.FromJson(ParseJson("[1]")));
}

TEST_F(TextItemTest, ASentTextAndAReceivedChannelTextReadBackEqual) {
    // The quotes, the slash and the line break of the other text must survive the escaping in
    // JSON.
    CTextMessageHistoryItem sent(*m_bob, L"see you / \"soon\"");
    sent.SetExternalId("e1");
    const auto crosslink = std::make_shared<CCrosslinkMsgDetails>(L"boss", "link7", L"Acme", "logo");
    CTextMessageHistoryItem received(m_night, L"alice", L"Alice A", L"line one\nline two",
                                     plat::FILETIME{132999999990000000ULL});
    received.SetUniqueServerId("u9");
    received.SetCrosslinkDetails(crosslink);
    EXPECT_TRUE(received.IsChannel());
    EXPECT_FALSE(received.IsRead());
    EXPECT_EQ(sent.GetDeliveryStatus(), 4u);
    // Without an id from the server, a sent text answers with its own history id.
    EXPECT_EQ(sent.GetUniqueServerId(), sent.GetHistoryId());
    EXPECT_FALSE(sent.IsIncoming());
    EXPECT_TRUE(sent.IsRead());
    for (CTextMessageHistoryItem* item : {&sent, &received}) {
        SCOPED_TRACE(item->GetContactName());
        const auto stored = ThroughDatabase(*item);
        EXPECT_EQ(Describe(*stored), Describe(*item));
        EXPECT_EQ(stored->GetSentTime().value, item->GetSentTime().value);
        // The original works its recents key out on demand, while an item loaded from the database
        // holds a fixed one. The stored key must therefore equal what the original computes.
        EXPECT_TRUE(stored->IsRecentIdFixed());
        EXPECT_EQ(stored->GetRecentId(), item->ComputeRecentId());
        const auto read = ThroughJson(*item);
        // Comparing the JSON of both catches a member that is written but not read back.
        EXPECT_EQ(ItemJson(*read), ItemJson(*item));
        EXPECT_EQ(read->GetStoredText(), item->GetStoredText());
        EXPECT_EQ(read->GetSentTime().value, item->GetSentTime().value);
    }
    EXPECT_EQ(Column("Type, Channel, Message, AuthorInChannel", received.GetHistoryId()),
              (std::vector<history_test::Row>{{"I:7", "I:1", "T:line one\nline two", "T:alice"}}));
}

// An author is kept only for a received channel text.
TEST_F(TextItemTest, ASentTextStoresNoAuthor) {
    CTextMessageHistoryItem sent(*m_night, L"to all");
    EXPECT_TRUE(sent.IsChannel());
    Insert(sent);
    EXPECT_EQ(Column("AuthorInChannel, AuthorInChannelDisplayName, ContactSingle", sent.GetHistoryId()),
              (std::vector<history_test::Row>{{"NULL", "NULL", "I:1"}}));
}

// A received alert is unread only while the alert queue holds it; one from a contact is no channel's.
TEST_F(TextItemTest, AReceivedAlertIsReadOnceItsQueuedAlertIsGone) {
    ReceivedCallAlert alert;
    alert.contact = m_bob;
    alert.text = L"call me";
    alert.externalId = "e2";
    alert.uniqueServerId = "u2";
    alert.emergencyId = "em2";
    alert.time = plat::FILETIME{133000000000000000ULL};
    alert.sentTime = plat::FILETIME{132999999990000000ULL};
    // The integer's value does not matter; the pointer stands for the queued alert. The item may
    // only watch it without sharing ownership, or the reset below would not turn the item read.
    auto queued = std::make_shared<int>(1);
    CCallAlertHistoryItem item(alert, queued);
    EXPECT_FALSE(item.IsChannel());
    EXPECT_FALSE(item.IsRead());
    EXPECT_TRUE(item.IsIncoming());
    EXPECT_EQ(item.GetDeliveryStatus(), 16u);
    EXPECT_EQ(item.GetTime().value, alert.time.value);
    // The two times lie one second apart, 10000000 units, so a mix-up of time and sent time would
    // show.
    EXPECT_EQ(item.GetSentTime().value, alert.sentTime.value);
    EXPECT_EQ(item.GetContactId(), m_bob->GetKey());
    EXPECT_EQ(item.GetEmergencyId(), "em2");
    queued.reset();
    EXPECT_TRUE(item.IsRead());

    alert.contact = m_night;
    alert.author = L"alice";
    alert.alertLevel = 3;
    // An empty pointer counts as an alert already gone from the queue, so this item is read from
    // the start.
    const CCallAlertHistoryItem fromChannel(alert, {});
    EXPECT_TRUE(fromChannel.IsChannel());
    EXPECT_EQ(fromChannel.GetAlertLevel(), 3);
    EXPECT_TRUE(fromChannel.IsRead());
    // The contact is still the channel, but a level outside 1 to 3 is enough for the alert not to
    // count as a channel's.
    alert.alertLevel = 9;
    EXPECT_FALSE(CCallAlertHistoryItem(alert, {}).IsChannel());
}

TEST_F(TextItemTest, AnAlertWithoutTextShowsTheDefaultText) {
    // The default text is shared by all alerts of the process. It is set back to empty below so
    // that it does not leak into other tests.
    CCallAlertHistoryItem::SetDefaultText(L"Please call back");
    CCallAlertHistoryItem empty(*m_night, L"", 2);
    CCallAlertHistoryItem worded(*m_night, L"now", 2);
    const CucooClock clock;
    EXPECT_EQ(empty.GetDisplayText(clock, false, true), L"Please call back");
    EXPECT_EQ(worded.GetDisplayText(clock, false, true), L"now");
    // With the last argument false the body is left out, and the default text goes with it.
    EXPECT_EQ(empty.GetDisplayText(clock, false, false), L"");
    // The default text is for display alone: the JSON keeps the empty text, so a later change of
    // the default also reaches old alerts.
    EXPECT_EQ(ItemJson(empty).find("Please"), std::string::npos);
    CCallAlertHistoryItem::SetDefaultText(L"");
    EXPECT_TRUE(CCallAlertHistoryItem().IsRead());
    EXPECT_EQ(empty.GetAlertLevel(), 2);
    EXPECT_NE(ItemJson(empty).find(R"("ch":true,"level":2,"txt":"","type":"ca")"), std::string::npos);
}

TEST_F(TextItemTest, TitlesSearchesAndOwnersFollowTheContactAndTheAuthor) {
    const auto crosslink = std::make_shared<CCrosslinkMsgDetails>(L"boss", "link7", L"Acme", "logo");
    CTextMessageHistoryItem fromChannel(m_night, L"alice", L"", L"Meet at noon", plat::FILETIME{});
    CTextMessageHistoryItem toBob(*m_bob, L"hello");
    // The map replaces the author's name with a display name; a channel item shows its author
    // ahead of the channel.
    EXPECT_EQ(fromChannel.GetTitle({{L"alice", L"Ally"}}), L"Ally > Night");
    EXPECT_EQ(toBob.GetTitle({}), L"Bob B");
    // The search ignores case and covers the text as well as the author's name.
    EXPECT_TRUE(fromChannel.MatchesText(L"NOON", {}));
    EXPECT_TRUE(fromChannel.MatchesText(L"ALI", {}));
    EXPECT_FALSE(fromChannel.MatchesText(L"BOB", {}));
    EXPECT_TRUE(fromChannel.BelongsTo(m_night));
    // A contact with the channel's name is not the channel: the owner is matched by more than the
    // name.
    EXPECT_FALSE(fromChannel.BelongsTo(m_contacts.Make(L"Night")));
    EXPECT_TRUE(toBob.BelongsTo(m_contacts.Make(L"BOB")));
    // A null contact means no filter, so the item belongs to it; an empty item belongs to no named
    // contact.
    EXPECT_TRUE(toBob.BelongsTo(nullptr));
    EXPECT_FALSE(CTextMessageHistoryItem().BelongsTo(m_bob));
    EXPECT_TRUE(CTextMessageHistoryItem().IsEmpty());
    EXPECT_EQ(toBob.GetDataRange(), (CHistoryItem::DataRange{0, 0}));
    EXPECT_TRUE(toBob.IsText());
    EXPECT_EQ(toBob.GetCodec(), "");
    EXPECT_EQ(ToAudioHistoryItem(std::make_shared<CTextMessageHistoryItem>()), nullptr);
}

TEST_F(TextItemTest, TheSentResultSetsTheSentTimeAndTheStatus) {
    CCallAlertHistoryItem alert(*m_bob, L"", 0);
    EXPECT_EQ(alert.GetDeliveryStatus(), 4u);
    alert.SetSentResult(true);
    EXPECT_EQ(alert.GetDeliveryStatus(), 8u);
    // The later result replaces the earlier one: the failure status holds nothing of the 8.
    alert.SetSentResult(false);
    EXPECT_EQ(alert.GetDeliveryStatus(), 0xFF0000u);
}

}  // namespace
