/*
 * Checks location items made in three ways: from stored JSON, from a pushed command and by the
 * constructors for sent and received locations. The fixture stops the clock at a fixed second and
 * has the client answer with a contact list and a server offset of 30 seconds, so that times can
 * be compared exactly. Items are then written to the database and to JSON and must read back
 * equal. The remaining tests cover the map link and the result of sending.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <memory>
#include <string>

#include "contacts/CBuddyList.h"
#include "history/CLocationHistoryItem.h"
#include "history/HistoryTime.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/ItemDatabaseFixture.h"
#include "tests/support/RecordingClient.h"

namespace {

using history_test::Describe;
using history_test::ItemJson;
using history_test::ParseJson;

constexpr std::int64_t kNowSeconds = 1700000000;

// The JSON of a stored location with the given coordinate members.
std::string LocationJson(const std::string& members) {
    // The members go in last, right before the closing brace, so they must be given without a
    // comma at either end.
    return R"({"in":1,"time":"0102030405060708","from":"Night","author":"alice",)" + members + "}";
}

class LocationItemTest : public history_test::ItemDatabaseFixture {
protected:
    // The members are built before this body runs, so the list handed to the client already
    // exists. The clock takes milliseconds, hence the factor of 1000.
    LocationItemTest() {
        m_clock->SetUnixMs(kNowSeconds * 1000);
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetServerTimeOffset", 30);
    }

    // Gives null when the command is refused, so callers check the result before reading it.
    std::shared_ptr<CLocationHistoryItem> Pushed(const std::string& command, bool emergency = false) {
        return CLocationHistoryItem::FromPushJson(&m_client, ParseJson(command), m_night, emergency);
    }

    // The order of these members matters: the list is built with the client's address and the
    // channel with the list, and destruction in reverse lets the client outlive both.
    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_night = m_list->AddChannel(L"Night", 1, "", "");
    history_test::Contacts m_contacts;
};

// Coordinates must be real numbers: 50 is an integer and no coordinate, 50.0 and 5e1 are.
TEST_F(LocationItemTest, StoredCoordinatesMustBeRealNumbers) {
    // The last case has good coordinates and is refused for its "stm" alone.
    const std::pair<const char*, bool> cases[] = {
        {R"("lc_lat":50.0,"lc_lon":8.5)", true},
        {R"("lc_lat":5e1,"lc_lon":8.5)", true},
        {R"("lc_lat":50,"lc_lon":8.5)", false},
        {R"("lc_lat":50.0,"lc_lon":8)", false},
        {R"("lc_lat":"50.0","lc_lon":8.5)", false},
        {R"("lc_lon":8.5)", false},
        {R"("lc_lat":50.0,"lc_lon":8.5,"stm":"12")", false},
    };
    for (const auto& [members, kept] : cases) {
        CLocationHistoryItem item;
        EXPECT_EQ(item.FromJson(ParseJson(LocationJson(members))), kept) << members;
    }
    CLocationHistoryItem item;
    // Accuracy and id are treated more mildly than coordinates: the integer 3 becomes the accuracy
    // 1.0 and the negative id becomes 0, but the item is kept. Without "stm" the sent time is the
    // item's time.
    ASSERT_TRUE(item.FromJson(ParseJson(LocationJson(R"("lc_lat":50.0,"lc_lon":8.5,"lc_acc":3,"lc_id":-4)"))));
    EXPECT_EQ(item.GetLatitude(), 50.0);
    EXPECT_EQ(item.GetAccuracy(), 1.0);
    EXPECT_EQ(item.GetLocationId(), 0u);
    EXPECT_EQ(item.GetSentTime().value, item.GetTime().value);
    EXPECT_FALSE(CLocationHistoryItem().FromJson(ParseJson(R"({"in":1,"time":"0102030405060708","lc_lat":1.0})")));
}

TEST_F(LocationItemTest, ALocationNowhereIsEmpty) {
    const auto fine = Pushed(R"({"latitude":50.1,"longitude":8.6})");
    // A latitude of 999.0 is a real number, so the item is made, and it is the range that makes it
    // empty.
    const auto nowhere = Pushed(R"({"latitude":999.0,"longitude":8.6})");
    ASSERT_TRUE(fine && nowhere);
    EXPECT_FALSE(fine->IsEmpty());
    EXPECT_TRUE(nowhere->IsEmpty());
    EXPECT_TRUE(CLocationHistoryItem().IsEmpty());
}

// The sent time is the command's "sts" ("timestamp" for an emergency), in the server's seconds; without it the
// item's own time.
TEST_F(LocationItemTest, APushedSentTimeIsTheServersSecondsLessTheOffset) {
    // The server's 1699990000 less 30 gives 1699989970. The "sts" of 1 in the emergency case shows
    // that it is ignored there. A value that is null, a string or a real number falls back to the
    // clock's time, from which no offset is taken.
    const std::tuple<const char*, bool, std::int64_t> cases[] = {
        {R"("sts":1699990000)", false, 1699990000 - 30},
        {R"("timestamp":1699990000,"sts":1)", true, 1699990000 - 30},
        {R"("timestamp":1699990000)", false, kNowSeconds},
        {R"("sts":null)", false, kNowSeconds},
        {R"("sts":"1699990000")", false, kNowSeconds},
        {R"("sts":1.5e9)", false, kNowSeconds},
        {R"("x":0)", false, kNowSeconds},
    };
    for (const auto& [members, emergency, seconds] : cases) {
        const auto item = Pushed(std::string(R"({"latitude":50.1,"longitude":8.6,)") + members + "}", emergency);
        ASSERT_NE(item, nullptr) << members;
        EXPECT_EQ(item->GetSentTime().value, history::StoredSecondsToFileTime(seconds).value) << members;
        EXPECT_EQ(item->GetTime().value, history::StoredSecondsToFileTime(kNowSeconds).value) << members;
    }
}

TEST_F(LocationItemTest, APushedLocationTakesItsValuesOfTheirTypeOnly) {
    // A value of the wrong type falls back to its default without costing the item: "acc" gives
    // 1.0 and the numeric "uid" an empty id. The raw string keeps both backslashes of the author,
    // so the parsed value still has one before the slash, and the item drops it.
    const auto item = Pushed(R"({"latitude":-33.9,"longitude":18.4,"acc":"far","rgl":"Cape Town","eid":"e5",)"
                             R"("uid":7,"emergency_id":"em5","id":77,"author":"al\\/ice","author_full_name":"Alice",)"
                             R"("crosslink":"link7","company_name":"Acme"})",
                             true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLatitude(), -33.9);
    EXPECT_EQ(item->GetAccuracy(), 1.0);
    EXPECT_EQ(item->GetText(), L"Cape Town");
    EXPECT_EQ(item->GetExternalId(), "e5");
    EXPECT_EQ(item->GetUniqueServerId(), "");
    EXPECT_EQ(item->GetEmergencyId(), "em5");
    EXPECT_EQ(item->GetLocationId(), 77u);
    EXPECT_EQ(item->GetAuthorName(), L"al/ice");
    // The item is filed under the channel it came through, while the author is kept as a name.
    EXPECT_EQ(item->GetContactId(), m_night->GetKey());
    EXPECT_TRUE(item->IsIncoming());
    EXPECT_TRUE(item->IsChannel());
    ASSERT_NE(item->GetCrosslinkDetails(), nullptr);
    EXPECT_EQ(item->GetCrosslinkDetails()->GetCompanyName(), L"Acme");

    // From a plain contact the command's "author" is ignored, since the contact is the sender.
    const auto fromContact = CLocationHistoryItem::FromPushJson(
        &m_client, ParseJson(R"({"latitude":1.0,"longitude":2.0,"author":"x"})"), m_contacts.Make(L"bob"), false);
    ASSERT_NE(fromContact, nullptr);
    EXPECT_EQ(fromContact->GetAuthorName(), L"");
    EXPECT_FALSE(fromContact->IsChannel());
}

// A coordinate that is no number gives no location at all, rather than one at 0.0.
TEST_F(LocationItemTest, APushWithoutNumericCoordinatesGivesNoItem) {
    for (const char* command :
         {R"({"latitude":"50.1","longitude":8.6})", R"({"latitude":50.1})", R"({"latitude":true,"longitude":8.6})",
          R"({"latitude":50.1,"longitude":null})", "[50.1, 8.6]"}) {
        EXPECT_EQ(Pushed(command), nullptr) << command;
    }
    // JSON text has no way to write infinity, so the value is set on the parsed object.
    Json::Value infinite = ParseJson(R"({"longitude":8.6})");
    infinite["latitude"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CLocationHistoryItem::FromPushJson(&m_client, infinite, m_night, false), nullptr);
    // Six calls have given null by here, the five commands and the infinite latitude, but the line
    // is logged five times, so one of them is refused without it.
    EXPECT_EQ(m_client.Log().Count(L"without a latitude and a longitude"), 5u);
    // The coordinates are good here, so the null contact is what refuses the item.
    EXPECT_EQ(
        CLocationHistoryItem::FromPushJson(&m_client, ParseJson(R"({"latitude":1.0,"longitude":2.0})"), nullptr, false),
        nullptr);
}

TEST_F(LocationItemTest, ASentAndAReceivedLocationReadBackEqual) {
    CLocationHistoryItem sent(*m_contacts.Make(L"bob", L"Bob B"), 50.110924, 8.682127, 12.5, L"Römer");
    CLocationHistoryItem received(*m_night, L"alice", L"Alice A", -33.925, 18.4241, 3.0, L"Table Mountain",
                                  history::StoredSecondsToFileTime(kNowSeconds - 60), 42, "u42");
    // A sent item has no id from outside and uses its own history id, while a received one keeps
    // the id it was given.
    EXPECT_EQ(sent.GetUniqueServerId(), sent.GetHistoryId());
    EXPECT_FALSE(sent.IsIncoming());
    EXPECT_EQ(received.GetUniqueServerId(), "u42");
    for (CLocationHistoryItem* item : {&sent, &received}) {
        SCOPED_TRACE(item->GetContactName());
        Insert(*item);
        // Loading into an empty item shows that the values come from the database row and not from
        // the item that was inserted.
        const auto stored = Load(std::make_unique<CLocationHistoryItem>(), item->GetHistoryId());
        EXPECT_EQ(Describe(*stored), Describe(*item));
        EXPECT_EQ(stored->GetLatitude(), item->GetLatitude());
        EXPECT_EQ(stored->GetLongitude(), item->GetLongitude());
        EXPECT_EQ(stored->GetAccuracy(), item->GetAccuracy());
        EXPECT_EQ(stored->GetSentTime().value, item->GetSentTime().value);
        CLocationHistoryItem read;
        ASSERT_TRUE(read.FromJson(ParseJson(ItemJson(*item))));
        // Comparing the text written by the copy also catches a member that is written but not
        // read back.
        EXPECT_EQ(ItemJson(read), ItemJson(*item));
        EXPECT_EQ(Describe(read), Describe(*item));
        EXPECT_EQ(read.GetLocationId(), item->GetLocationId());
    }
    EXPECT_NE(ItemJson(sent).find(R"("from":"bob","from_dn":"Bob B",)"), std::string::npos);
    // The accuracy must be written as 3.0, because reading takes the integer 3 for no accuracy and
    // would give 1.0.
    EXPECT_NE(ItemJson(received).find(R"("lc_lat":-33.925,"lc_lon":18.4241,"lc_acc":3.0,"lc_id":42})"),
              std::string::npos);
    EXPECT_EQ(received.GetTitle({}), L"Alice A > Night");
    EXPECT_EQ(sent.GetTitle({}), L"Bob B");
    EXPECT_EQ(received.GetDisplayText(CucooClock(), false, true), L"Table Mountain");
    EXPECT_EQ(received.GetTypeText(), L"Table Mountain");
    EXPECT_TRUE(received.BelongsTo(m_night));
    // A contact with the channel's name is still another peer, so the name alone does not decide.
    EXPECT_FALSE(received.BelongsTo(m_contacts.Make(L"Night")));
    EXPECT_TRUE(received.MatchesText(L"ALI", {}));
}

TEST_F(LocationItemTest, TheMapLinkPlacesTheCoordinates) {
    // The plus sign only separates the two numbers, so a negative longitude follows it with its
    // own minus. Both are written with six decimals: -8.5 becomes -8.500000.
    const CLocationHistoryItem item(*m_night, 50.110924, -8.5, 1.0, L"");
    EXPECT_EQ(item.GetMapLink(L"https://maps.example"),
              L"https://maps.example/maps/place/50.110924+-8.500000/@50.110924,-8.500000,16z");
}

// The link is the same in a locale that writes a decimal comma.
TEST_F(LocationItemTest, TheMapLinkKeepsTheDecimalPointInACommaLocale) {
    const CLocationHistoryItem item(*m_night, 50.5, 8.25, 1.0, L"");
    // Copied into a string because a later setlocale call may overwrite the text returned here.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
        // Locale names differ between systems, and the decimal point is checked as well because a
        // name that is accepted need not bring a comma.
        if (std::setlocale(LC_NUMERIC, name) != nullptr && *std::localeconv()->decimal_point == ',') {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) {
        // The loop may have switched to a locale without a comma, so the old one is put back
        // before the test is left.
        std::setlocale(LC_NUMERIC, before.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed here";
    }
    const std::wstring link = item.GetMapLink(L"https://maps.example");
    // The link and the locale's name are taken first and the old locale restored, so the checks
    // below run under it.
    const std::string during = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(link, L"https://maps.example/maps/place/50.500000+8.250000/@50.500000,8.250000,16z") << comma;
    // Building the link must leave the locale of the process as it was.
    EXPECT_EQ(during, comma);
}

TEST_F(LocationItemTest, TheSentResultSetsTheSentTimeAndTheStatus) {
    CLocationHistoryItem item(*m_night, 1.0, 2.0, 1.0, L"");
    // The item was made at the fixed time, so a sent time two seconds later can only come from
    // SetSentResult.
    m_clock->Advance(2000);
    item.SetSentResult(true);
    EXPECT_EQ(item.GetDeliveryStatus(), 8u);
    EXPECT_EQ(item.GetSentTime().value, history::StoredSecondsToFileTime(kNowSeconds + 2).value);
    item.SetSentResult(false);
    // A later failure replaces the status as a whole: the 8 of the success is gone.
    EXPECT_EQ(item.GetDeliveryStatus(), 0xFF0000u);
}

}  // namespace
