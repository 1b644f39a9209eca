/*
 * Checks a container of conversations from JSON to memory and back, and on to a cache file named
 * after the signed-in user. Objects enter one at a time through UpdateFromJson, or through
 * ReadJson as a whole list that replaces what was held; keys, display names, the time stamp and
 * the written text show the result. The first fixture's client gives a user name but no settings
 * store. The second adds a store, and there a container reads the cache while it is constructed
 * and writes it while it is destroyed, so the scope a container lives in is part of those tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Json.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace BUDDY_;

// The two ids begin with a different letter case, and the tests compare keys with them exactly, so
// folding the case of an id would show up as a failure.
constexpr const char* kIdA = "C##0123456789abcdef0123456789abcdef";
constexpr const char* kIdB = "c##fedcba9876543210fedcba9876543210";

// Uses EXPECT because googletest's ASSERT macros cannot stand in a function that returns a value;
// after a failed parse the test is marked as failed but goes on with whatever the value holds.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(plat::ParseJson(text, value, nullptr, plat::JsonSyntax::kStrict)) << text;
    return value;
}

// The keys keep the order in which GetAll delivers the conversations, so comparisons with a list
// of two ids check that order too.
std::vector<std::string> Keys(const CAdHocList& list) {
    std::vector<std::shared_ptr<CAdHoc>> conversations;
    list.GetAll(conversations);
    std::vector<std::string> keys;
    for (const auto& conversation : conversations) {
        keys.push_back(conversation->GetKey());
    }
    return keys;
}

// A container for the signed-in user "me"; the client gives no settings store unless a test sets one.
class AdHocListTest : public ::testing::Test {
protected:
    // The name must be set before a list is made: default display names leave this user out of the
    // names shown, and the cache file is named after it.
    AdHocListTest() { m_client.SetResult("GetUsername", std::string("me")); }

    // Containers made in one test share the client and the lock, so a second one differs from the
    // first just by what it has read.
    std::unique_ptr<CAdHocList> MakeList() { return std::make_unique<CAdHocList>(&m_client, m_lock); }

    test::RecordingClient m_client;
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

// Participants are shown in sorted order without the user, at most three of them, and the number
// after the plus sign counts all who are not shown, the user included. With ann, bob, cy, dee and
// me, three names appear and dee and me give "+ 2". An empty conversation_name, or one equal to
// the id, counts as no name and gives the default.
TEST_F(AdHocListTest, DefaultNamesShowThreeParticipantsButTheUserAndCountTheRest) {
    const struct {
        const char* object;
        const wchar_t* shown;
    } cases[] = {
        {R"({"participants":["me","ann"]})", L"ann + 1"},
        {R"({"participants":["ann","bob","cy","dee","me"]})", L"ann, bob, cy + 2"},
        {R"({"participants":["cy","ann","bob"]})", L"ann, bob, cy"},
        {R"({"participants":["bob","ann","dee","cy"]})", L"ann, bob, cy + 1"},
        // The user is recognised by contact key, whatever the letter case.
        {R"({"participants":["ME","ann"]})", L"ann + 1"},
        {R"({"participants":["me"]})", L" + 1"},
        {R"({"participants":["me","ann"],"conversation_name":"C##0123456789abcdef0123456789abcdef"})", L"ann + 1"},
        {R"({"participants":["me","ann"],"conversation_name":""})", L"ann + 1"},
        {R"({"participants":["me","ann"],"conversation_name":"Night shift"})", L"Night shift"},
    };
    // A fresh list for each case, because an update for an id that is already held is refused and
    // would leave the first case's name in place.
    for (const auto& c : cases) {
        auto list = MakeList();
        Json::Value object = Parse(c.object);
        object["id"] = kIdA;
        ASSERT_TRUE(list->UpdateFromJson(object)) << c.object;
        EXPECT_EQ(list->FindByKey(kIdA)->GetDisplayName(), c.shown) << c.object;
    }
}

TEST_F(AdHocListTest, ReadingAListSkipsElementsWithoutAnIdAndReadsTheOthers) {
    auto list = MakeList();
    // Held before the read and absent from the keys expected after it, which shows that ReadJson
    // replaces the contents and does not add to them.
    list->UpdateFromJson(Parse(R"({"id":"C##00000000000000000000000000000000"})"));
    list->ReadJson(Parse(std::string(R"([{"id":")") + kIdA + R"(","participants":["ann","bob"]},
                                         {"conversation_name":"no id"}, {"id":""}, {"id":5}, "text", null,
                                         {"id":")" +
                         kIdB + R"(","invited_by":"ann","users_count":"4"}])"),
                   Json::Value(42));
    // Of eight elements two remain: a missing, empty or numeric id, a plain text and a null each
    // drop just their own element.
    EXPECT_EQ(Keys(*list), (std::vector<std::string>{kIdA, kIdB}));
    EXPECT_EQ(list->GetTimestamp(), 42);
    // A conversation is also found by name when the name is its id converted to wide text.
    const auto b = list->FindByName(Utf8ToWide(kIdB));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetInvitedBy(), L"ann");
    EXPECT_EQ(list->FindByKey(kIdA)->GetParticipants(), (CAdHoc::Participants{"ann", "bob"}));
    // Conversations are made as the service's channels with alerts and texts allowed.
    EXPECT_TRUE(b->AllowsAlerts());
    EXPECT_FALSE(b->IsListenOnly());
    EXPECT_FALSE(b->IsNoDisconnect());

    // An object where the array belongs empties the list instead of leaving it alone, while the
    // stamp stays at 42 because a text is not taken as a stamp.
    list->ReadJson(Parse(R"({"id":"x"})"), Json::Value("7"));
    EXPECT_TRUE(Keys(*list).empty());
    EXPECT_EQ(list->GetTimestamp(), 42);
}

// The first object for an id wins. A second one with the same id is refused as a whole, so its
// later cts of 20 is not taken either.
TEST_F(AdHocListTest, AnUpdateForAHeldIdChangesNeitherTheConversationNorTheStamp) {
    auto list = MakeList();
    const std::string first = std::string(R"({"id":")") + kIdA + R"(","conversation_name":"Ops","cts":10})";
    ASSERT_TRUE(list->UpdateFromJson(Parse(first)));
    const auto held = list->FindByKey(kIdA);
    EXPECT_EQ(list->GetTimestamp(), 10);

    const std::string again = std::string(R"({"id":")") + kIdA + R"(","conversation_name":"Other","cts":20})";
    EXPECT_FALSE(list->UpdateFromJson(Parse(again)));
    // Compares the pointers, so replacing the conversation by an equal one would fail as well.
    EXPECT_EQ(list->FindByKey(kIdA), held);
    EXPECT_EQ(held->GetDisplayName(), L"Ops");
    EXPECT_EQ(list->GetTimestamp(), 10);

    // Objects without an id, arrays and null are refused before their stamp counts: the 30 given
    // here never reaches the list.
    EXPECT_FALSE(list->UpdateFromJson(Parse(R"({"conversation_name":"no id","cts":30})")));
    EXPECT_FALSE(list->UpdateFromJson(Parse(R"(["not an object"])")));
    EXPECT_FALSE(list->UpdateFromJson(Json::Value()));
    EXPECT_EQ(Keys(*list), std::vector<std::string>{kIdA});
    EXPECT_EQ(list->GetTimestamp(), 10);

    // An accepted object does move the stamp, with the fraction cut off: 12.9 becomes 12.
    EXPECT_TRUE(list->UpdateFromJson(Parse(std::string(R"({"id":")") + kIdB + R"(","cts":12.9})")));
    EXPECT_EQ(list->GetTimestamp(), 12);
}

// The two ends of the range differ for reals. -2^63 is itself the smallest 64-bit integer and is
// taken, whereas 2^63 is one more than the largest, 9223372036854775807, and is refused. Texts,
// booleans and null are refused whatever they contain.
TEST_F(AdHocListTest, StampsTakeIntegersAndTruncatedRealsInsideTheRangeOnly) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Json::Value value;
        std::int64_t stamp;
    } cases[] = {
        {"12.9", Json::Value(12.9), 12},
        {"-12.9", Json::Value(-12.9), -12},
        {"an integer", Json::Value(Json::Int64(1700000000123)), 1700000000123},
        {"the largest integer", Parse("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
        {"the smallest integer", Parse("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
        {"-2^63 as a real", Json::Value(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
        {"a text", Json::Value("12"), 7},
        {"a boolean", Json::Value(true), 7},
        {"null", Json::Value(), 7},
        {"an unsigned integer beyond the range", Parse("18446744073709551615"), 7},
        {"2^63 as a real", Json::Value(9223372036854775808.0), 7},
        {"1e300", Parse("1e300"), 7},
        {"-1e300", Parse("-1e300"), 7},
        {"infinity", Json::Value(infinity), 7},
        {"minus infinity", Json::Value(-infinity), 7},
        {"not a number", Json::Value(std::nan("")), 7},
    };
    auto list = MakeList();
    for (const auto& c : cases) {
        // Puts the stamp back to 7 before each case, so that a refused value shows as 7 and not as
        // the stamp of the case before.
        list->SetTimestamp(Json::Value(7));
        list->SetTimestamp(c.value);
        EXPECT_EQ(list->GetTimestamp(), c.stamp) << c.name;
    }
}

TEST_F(AdHocListTest, TheContainerTextEscapesEveryStringAndReadsBackTheSame) {
    auto list = MakeList();
    // Besides characters that need escaping, the object holds values the container has to tidy: a
    // time with a fraction, participants out of order, and a number and an empty text among them.
    const std::string object = std::string(R"({"id":")") + kIdA + R"(","connected":false,
        "conversation_name":"Ops \"night\" / day","invited_by":"ann\\b","invited_on":1700000000123.7,
        "participants":["zed","a\"b","me",7,""],"users_count":3})";
    ASSERT_TRUE(list->UpdateFromJson(Parse(object)));
    // The object carries no cts, so the stamp in the expected text is set by hand.
    list->SetTimestamp(Json::Value(5));
    const std::string text = list->WriteJson();
    // The text is compared byte for byte. Members stand in alphabetical order, a slash is written
    // as \/, the time loses its .7, and the participants come out sorted without the 7 and the
    // empty text.
    EXPECT_EQ(text, std::string(R"({"cts":5,"conversations":[{"connected":false,)") +
                        R"("conversation_name":"Ops \"night\" \/ day","id":")" + kIdA +
                        R"(","invited_by":"ann\\b","invited_on":1700000000123,"participants":["a\"b","me","zed"],)" +
                        R"("users_count":3}]})");

    auto copy = MakeList();
    copy->LoadFromText(text);
    // Writing the copy again must give the same bytes, so nothing is lost or escaped twice on the
    // way through LoadFromText.
    EXPECT_EQ(copy->WriteJson(), text);
    EXPECT_EQ(copy->FindByKey(kIdA)->GetParticipants(), (CAdHoc::Participants{"a\"b", "me", "zed"}));
}

// A time with a fraction is truncated, 1234.9 to 1234, and a negative one is kept. Numbers beyond
// the signed 64-bit range and times given as text leave the time at 0.
TEST_F(AdHocListTest, InvitationTimesOutsideTheRangeAreIgnored) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"1234.9", "1234"}, {"-5", "-5"}, {"1e300", "0"}, {"18446744073709551615", "0"}, {"\"1234\"", "0"},
    };
    for (const auto& c : cases) {
        auto list = MakeList();
        ASSERT_TRUE(
            list->UpdateFromJson(Parse(std::string(R"({"id":")") + kIdA + R"(","invited_on":)" + c.value + "}")));
        // The comma belongs to the searched text: without it, an expected 1234 would also match a
        // longer number that begins with the same digits.
        EXPECT_NE(list->WriteJson().find(std::string("\"invited_on\":") + c.written + ","), std::string::npos)
            << c.value;
    }
}

// Counts are taken from numbers and from texts alike. Anything above 2147483647 is held at that
// value, even digits too many for 64 bits, and a negative count becomes 0.
TEST_F(AdHocListTest, UserCountsBeyondTheSignedRangeAreHeldAtTheLargestAndReadBackTheSame) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"\"92233720368547758077\"", "2147483647"},
        {"4294967295", "2147483647"},
        {"2147483648", "2147483647"},
        {"2147483647", "2147483647"},
        {"\"12\"", "12"},
        {"-3", "0"},
    };
    for (const auto& c : cases) {
        auto list = MakeList();
        ASSERT_TRUE(
            list->UpdateFromJson(Parse(std::string(R"({"id":")") + kIdA + R"(","users_count":)" + c.value + "}")));
        const std::string text = list->WriteJson();
        // users_count is the last member of its object, so the closing brace ends the number here
        // as the comma does for invitation times.
        EXPECT_NE(text.find(std::string("\"users_count\":") + c.written + "}"), std::string::npos) << c.value;
        auto copy = MakeList();
        copy->LoadFromText(text);
        EXPECT_EQ(copy->WriteJson(), text) << c.value;
    }
}

TEST_F(AdHocListTest, TextThatDoesNotParseChangesNothing) {
    auto list = MakeList();
    list->ReadJson(Parse(std::string(R"([{"id":")") + kIdA + R"("}])"), Json::Value(3));
    // Cut off after its stamp: had the text been applied piece by piece, the stamp would be 9 and
    // the conversations gone.
    list->LoadFromText(R"({"cts":9,"conversations":[)");
    list->LoadFromText("");
    EXPECT_EQ(Keys(*list), std::vector<std::string>{kIdA});
    EXPECT_EQ(list->GetTimestamp(), 3);
}

// With the user's real settings store in a root folder of its own.
class AdHocCacheTest : public AdHocListTest {
protected:
    // Runs after the members are initialised, so the store exists by now, and before a test body
    // makes its first container, which asks for the store while it is constructed.
    AdHocCacheTest() { m_client.SetResult("GetSettings", m_store); }
    // The store goes with the root folder it lives in, not later with the client.
    ~AdHocCacheTest() override { m_client.SetResult("GetSettings", std::shared_ptr<CUserSettingsWin32>()); }

    // The name in the file name must match the user name the base fixture gives to the client.
    std::filesystem::path CacheFile() const {
        return foundation::PathFromText(m_store->GetSettingsFolder()) / "me's ahlist";
    }

    // Must stay above the store: members are constructed in order of declaration and destroyed in
    // reverse, so the root is there before the store is made and outlives it.
    test::IsolatedRoot m_root;
    std::shared_ptr<CUserSettingsWin32> m_store =
        std::make_shared<CUserSettingsWin32>(m_client.GetLog(), L"OrvanTeam", L"OrvanTeam");
};

TEST_F(AdHocCacheTest, TheCacheWrittenAtDestructionIsReadByTheNextContainer) {
    const std::string conversations = std::string(R"([{"id":")") + kIdA +
                                      R"(","participants":["me","o\"hara"],"conversation_name":"Ops"},{"id":")" + kIdB +
                                      R"(","participants":["ann","bob"]}])";
    {
        auto list = MakeList();
        list->ReadJson(Parse(conversations), Json::Value(77));
        // Reading a list does not write the cache by itself; the file appears once the closing
        // brace below destroys the container.
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    }
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    // The cache may be read and written by its owner alone.
    EXPECT_EQ(test::FileMode(CacheFile()), 0600u);

    // No load call is needed, as the constructor has already read the file.
    auto next = MakeList();
    EXPECT_EQ(Keys(*next), (std::vector<std::string>{kIdA, kIdB}));
    EXPECT_EQ(next->GetTimestamp(), 77);
    EXPECT_EQ(next->FindByKey(kIdA)->GetDisplayName(), L"Ops");
    EXPECT_EQ(next->FindByKey(kIdA)->GetParticipants(), (CAdHoc::Participants{"me", "o\"hara"}));
    // Neither participant is the user and both fit, so the default name has no count after it.
    EXPECT_EQ(next->FindByKey(kIdB)->GetDisplayName(), L"ann, bob");
}

// With an empty user name neither construction nor destruction touches the store, though a valid
// cache of another user lies in the folder and the container has something to write.
TEST_F(AdHocCacheTest, WithoutAUserNothingIsReadOrWritten) {
    ASSERT_TRUE(
        m_store->SaveAdHocListFile(L"me", std::string(R"({"cts":1,"conversations":[{"id":")") + kIdA + R"("}]})"));
    m_client.SetResult("GetUsername", std::string());
    {
        auto list = MakeList();
        EXPECT_TRUE(Keys(*list).empty());
        list->ReadJson(Parse(std::string(R"([{"id":")") + kIdB + R"("}])"), Json::Value(2));
    }
    // Looks for a new file under any name, and then at the contents of the old one, which an
    // overwrite would have changed.
    EXPECT_EQ(test::FolderEntries(CacheFile().parent_path()), std::vector<std::string>{"me's ahlist"});
    EXPECT_NE(test::ReadFileBytes(CacheFile()).find(kIdA), std::string::npos);
}

TEST_F(AdHocCacheTest, EveryReadOfTheContactListReadsTheUsersCachedConversations) {
    auto list = std::make_shared<CBuddyList>(&m_client, test::QuietBuddyListServices());
    list->Reset(true);
    // Saved after the list was made and reset, so the conversation can have come in only with the
    // read of the server's list below.
    ASSERT_TRUE(
        m_store->SaveAdHocListFile(L"me", std::string(R"({"cts":8,"conversations":[{"id":")") + kIdA + R"("}]})"));
    bool manager = false;
    ASSERT_TRUE(list->ApplyServerList(R"({"contact_list":[]})", manager));
    EXPECT_NE(list->GetAdHocList().FindByKey(kIdA), nullptr);
    EXPECT_EQ(list->GetAdHocList().GetTimestamp(), 8);
}

}  // namespace
