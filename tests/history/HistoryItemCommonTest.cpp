/*
 * Checks the delivery status, id, time and JSON form of a history item, with a voice item as the
 * carrier, together with the helpers for file times, ids and participant keys. The JSON tests wrap
 * the members under test in a fixed set of voice members, so that the outcome depends on the
 * members under test. A bad time rejects the whole item, while a bad id is only exchanged for a
 * new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/CLock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/HistoryIdText.h"
#include "history/HistoryTime.h"
#include "history/ParticipantCollector.h"
#include "tests/history/HistoryItemSupport.h"

namespace {

using history_test::ItemJson;
using history_test::ParseJson;

// Read as little-endian bytes, this is the file time 0x0807060504030201.
constexpr char kValidTime[] = "0102030405060708";
constexpr char kValidId[] = "0123456789abcdef0123456789abcdef";

// A received item's JSON with the common members and enough voice members to be kept.
std::string ReceivedJson(const std::string& commonMembers) {
    // A comma follows the given members, so they must be neither empty nor end in a comma.
    return "{" + commonMembers + R"(,"codec":"opus","size":40,"dur":600,"from":"alice","fid":"abc"})";
}

class HistoryItemCommonTest : public ::testing::Test {
protected:
    // Declared before the item, which is built with its address.
    THREAD_MISC::CLock m_itemLock;
    CAudioInHistoryItem m_item{&m_itemLock};
};

// An item at `before` that is given the value `given` must end at `after`.
struct DeliveryCase {
    std::uint32_t before;
    std::uint32_t given;
    std::uint32_t after;
};

// Brings a fresh item to `status` through the delivery steps themselves.
void ReachStatus(CHistoryItem& item, std::uint32_t status) {
    item.SetDeliveryStatus(0);
    // The highest bit goes first, because 16 and 8 clear the bits below them. For 0x17 the steps
    // 16, 4, 2 and 1 add up; in rising order the final 16 would leave only 0x10.
    for (std::uint32_t bit : {16u, 8u, 4u, 2u, 1u}) {
        if (status & bit) {
            item.SetDeliveryStatus(bit);
        }
    }
    // 0xFF0000 has none of the five bits above, so the loop leaves 0 and the value is given whole.
    if (status == 0xFF0000) {
        item.SetDeliveryStatus(status);
    }
    ASSERT_EQ(item.GetDeliveryStatus(), status);
}

TEST_F(HistoryItemCommonTest, DeliveryStatusStepsClearTheEarlierOnesAndOddValuesChangeNothing) {
    // 16 clears the four lower bits (0x0F becomes 0x10); 8 clears the three below it but keeps 16
    // (0x17 becomes 0x18); 1 and 4 are added to what is there (0x08 becomes 0x09). 32 is stored as
    // 48. The values 0, 48, 255 and 0xFF0000 replace the old status. A mix such as 3, or another
    // bit such as 64 or 0x100, leaves it alone.
    const DeliveryCase cases[] = {
        {0x0F, 16, 0x10},
        {0x17, 8, 0x18},
        {0x00, 32, 48},
        {0x17, 32, 48},
        {0xFF0000, 48, 48},
        {0x17, 3, 0x17},
        {0x08, 1, 0x09},
        {0x01, 4, 0x05},
        {0x17, 0, 0},
        {0x09, 255, 255},
        {0x10, 0xFF0000, 0xFF0000},
        {0x17, 64, 0x17},
        {0x0F, 0x100, 0x0F},
    };
    for (const DeliveryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.before << " given " << c.given);
        ReachStatus(m_item, c.before);
        m_item.SetDeliveryStatus(c.given);
        EXPECT_EQ(m_item.GetDeliveryStatus(), c.after);
    }
}

TEST(ParticipantCollectorTest, OneIdIsTheKeyAndSeveralMakeTheSortedSetEachWithASemicolonThatSplitsBack) {
    using Ids = std::vector<std::string>;
    struct Case {
        Ids ids;
        std::string key;
        Ids split;
    };
    // The number of ids added, not of different ones, decides the form: a single "abc" stays bare,
    // while "x" added twice collapses to one id but still gets its semicolon. Splitting therefore
    // has to accept a key with or without one.
    const Case cases[] = {
        {{}, "", {}},
        {{"abc"}, "abc", {"abc"}},
        {{"b", "a", "b"}, "a;b;", {"a", "b"}},
        {{"bbb", "aaa"}, "aaa;bbb;", {"aaa", "bbb"}},
        {{"x", "x"}, "x;", {"x"}},
    };
    for (const auto& [ids, key, split] : cases) {
        history::ParticipantCollector participants;
        for (const std::string& id : ids) {
            participants.Add(id);
        }
        EXPECT_EQ(participants.Key(), key) << testing::PrintToString(ids);
        EXPECT_EQ(history::ParticipantCollector::Ids(key), split) << key;
    }
}

TEST(HistoryTimeTest, TheTimeTextIsTheLittleEndianBytesAndOnlySixteenDigitsAreRead) {
    // The lowest byte, 0xef, is written first.
    EXPECT_EQ(history::FileTimeToHexText(plat::FILETIME{0x0123456789abcdefULL}), "efcdab8967452301");
    // Besides 15 and 17 digits, the refused texts have a wrong character in the middle and one in
    // the last place, so the check must reach the end.
    const std::pair<std::string, bool> cases[] = {
        {"efcdab8967452301", true},
        {"EFCDAB8967452301", true},
        {"efcdab896745230", false},
        {"efcdab89674523011", false},
        {"efcdab89g7452301", false},
        {"efcdab896745230x", false},
        {"", false},
    };
    for (const auto& [text, accepted] : cases) {
        // The 7 is a marker: a refused text must leave the caller's time as it was.
        plat::FILETIME time{7};
        EXPECT_EQ(history::HexTextToFileTime(text, &time), accepted) << text;
        EXPECT_EQ(time.value, accepted ? 0x0123456789abcdefULL : 7) << text;
    }
}

TEST(HistoryTimeTest, OneSecondAfterTheEpochIsStoredAsOneAndReadBackAsItsFileTime) {
    // A file time counts units of 100 ns from 1601. The epoch of 1970 lies at 116444736000000000,
    // and one second adds 10,000,000.
    EXPECT_EQ(history::FileTimeToStoredSeconds(plat::FILETIME{116444736010000000ULL}), 1);
    EXPECT_EQ(history::StoredSecondsToFileTime(1).value, 116444736010000000ULL);
    // So many seconds do not fit into a file time, so the result is capped near the largest signed
    // 64-bit value. Dividing by 10,000,000 compares whole seconds and leaves the last fraction
    // open.
    EXPECT_EQ(history::StoredSecondsToFileTime(INT64_MAX).value / 10000000,
              static_cast<std::uint64_t>(INT64_MAX / 10000000));
    // A time before 1601 cannot be expressed and becomes 0 instead of wrapping round.
    EXPECT_EQ(history::StoredSecondsToFileTime(INT64_MIN).value, 0u);
}

TEST_F(HistoryItemCommonTest, AnItemWithAnUndecodableTimeIsRejected) {
    // One digit short, one digit too many, and the right length with a letter that is no hex
    // digit.
    for (const char* time : {"010203040506070", "01020304050607080", "0102030405z60708"}) {
        THREAD_MISC::CLock lock;
        CAudioInHistoryItem item(&lock);
        EXPECT_FALSE(item.FromJson(ParseJson(ReceivedJson(std::string(R"("in":1,"time":")") + time + "\"")))) << time;
    }
    // The time has to be a string; a JSON number is refused too.
    EXPECT_FALSE(m_item.FromJson(ParseJson(ReceivedJson(R"("in":1,"time":1234)"))));
    for (const char* notAnObject : {"[1,2]", "7", "\"text\"", "null"}) {
        EXPECT_FALSE(m_item.FromJson(ParseJson(notAnObject))) << notAnObject;
    }
    // The same item that refused the inputs above still takes a good one.
    EXPECT_TRUE(m_item.FromJson(ParseJson(ReceivedJson(std::string(R"("in":1,"time":")") + kValidTime + "\""))));
}

// The id names the payload file: only 32 letters or digits are kept, anything else is replaced by a new id.
TEST_F(HistoryItemCommonTest, AnIdOfTheWrongLengthOrWithCharactersThatCouldNameAnotherFileIsReplaced) {
    const std::string kept = kValidId;
    // The last four texts before the empty one are not all of a wrong length: the path, the one
    // ending in a dot and the one ending in a line feed have exactly 32 characters, so only the
    // check of the characters can catch them.
    const std::string replaced[] = {kept.substr(1),
                                    kept + "0",
                                    "../../../../../../../../etc/pass",
                                    "0123456789abcdef0123456789abcde.",
                                    std::string(31, 'a') + "\n",
                                    ""};
    for (const std::string& id : replaced) {
        THREAD_MISC::CLock lock;
        CAudioInHistoryItem item(&lock);
        Json::Value object = ParseJson(ReceivedJson(std::string(R"("in":1,"time":")") + kValidTime + "\""));
        object["id"] = id;
        ASSERT_TRUE(item.FromJson(object));
        EXPECT_NE(item.GetHistoryId(), id);
        EXPECT_EQ(item.GetHistoryId().size(), 32u);
        EXPECT_TRUE(history::IsSafeHistoryId(item.GetHistoryId()));
        // The new id goes to the item alone; the JSON object read from keeps the old text.
        EXPECT_EQ(object["id"].asString(), id);
    }
    ASSERT_TRUE(m_item.FromJson(
        ParseJson(ReceivedJson(std::string(R"("in":1,"id":")") + kValidId + R"(","time":")" + kValidTime + "\""))));
    EXPECT_EQ(m_item.GetHistoryId(), kept);
}

// A received message's local id becomes its item's id, as long as it may name a payload file.
TEST_F(HistoryItemCommonTest, AMessagesIdIsTakenWhenItMayNameAFile) {
    // The length may run from 8 to 64 here, whereas an id read from JSON must have exactly 32
    // characters.
    const std::pair<std::string, bool> cases[] = {
        {kValidId, true},
        {"ABCDEFGH", true},
        {std::string(64, '7'), true},
        {"", false},
        {"../../etc/passwd", false},
        {"abc", false},
        {"0123456789abcdef.aud", false},
    };
    for (const auto& [id, taken] : cases) {
        EXPECT_EQ(m_item.SetHistoryId(id), taken) << id;
        if (taken) {
            EXPECT_EQ(m_item.GetHistoryId(), id);
        } else {
            EXPECT_NE(m_item.GetHistoryId(), id);
            // The item is shared by the cases and held a 64-character id before the first refusal,
            // so a length of 32 shows that a refused id makes a new one instead of keeping the
            // last.
            EXPECT_EQ(m_item.GetHistoryId().size(), 32u) << id;
            EXPECT_TRUE(history::IsSafeHistoryId(m_item.GetHistoryId())) << id;
        }
    }
}

TEST(HistoryIdTextTest, OnlyEightToSixtyFourAsciiLettersOrDigitsMayNameAFile) {
    EXPECT_TRUE(history::IsSafeHistoryId("ABCDEFGH"));
    EXPECT_TRUE(history::IsSafeHistoryId(std::string(64, 'z')));
    // Lengths 7 and 65 lie just outside the range. The literal with the control character is split
    // because a hex escape would otherwise swallow the `e` and `f` that follow. The last text ends
    // in a two-byte UTF-8 letter, which is not ASCII.
    for (const std::string& id : {std::string("ABCDEFG"), std::string(65, 'z'), std::string("abcd/efgh"),
                                  std::string("..abcdefgh"), std::string("abcdefgh.aud"),
                                  std::string("abcd\x01"
                                              "efgh"),
                                  std::string("abcdefg\xc3\xa4")}) {
        EXPECT_FALSE(history::IsSafeHistoryId(id)) << id;
    }
}

TEST_F(HistoryItemCommonTest, AnObjectWithoutInIsReadTheOldWayWithAComputedRecentsKeyDespiteItsRid) {
    ASSERT_TRUE(m_item.FromJson(ParseJson(
        ReceivedJson(std::string(R"("pr":16,"rid":"stored","read":1,"uid":"u1","time":")") + kValidTime + "\""))));
    EXPECT_TRUE(m_item.IsLegacyForm());
    EXPECT_TRUE(m_item.IsRecentIdFixed());
    // The key comes from the `fid` that `ReceivedJson` adds, not from the "stored" in `rid`.
    EXPECT_EQ(m_item.GetRecentId(), "abc");
    EXPECT_TRUE(m_item.IsRead());
    EXPECT_TRUE(m_item.IsIncoming());
    EXPECT_EQ(m_item.GetDeliveryStatus(), 16u);
    EXPECT_EQ(m_item.GetUniqueServerId(), "u1");

    THREAD_MISC::CLock lock;
    CAudioInHistoryItem current(&lock);
    // With `in` present the same `rid` is taken as it stands, and the 0 makes the item an outgoing
    // one.
    ASSERT_TRUE(current.FromJson(
        ParseJson(ReceivedJson(std::string(R"("in":0,"rid":"stored","time":")") + kValidTime + "\""))));
    EXPECT_FALSE(current.IsLegacyForm());
    EXPECT_EQ(current.GetRecentId(), "stored");
    EXPECT_FALSE(current.IsIncoming());
}

// Writing and reading the JSON form keeps the common members; the crosslink details ride along.
TEST_F(HistoryItemCommonTest, TheJsonFormReadsBackIntoAnEqualItem) {
    ASSERT_TRUE(m_item.FromJson(ParseJson(ReceivedJson(
        std::string(R"("in":1,"pr":48,"eid":"e7","uid":"u7","rid":"r7","read":true,"csid":"link","cscn":"Acme",)"
                    R"("id":")") +
        kValidId + R"(","time":")" + kValidTime + "\""))));
    const std::string json = ItemJson(m_item);
    // rfind from position 0 matches only at the start, so this fixes the order of the first
    // members: `pr`, then `time`, then `id`.
    EXPECT_EQ(json.rfind(R"({"pr":48,"time":"0102030405060708","id":")", 0), 0u) << json;

    THREAD_MISC::CLock lock;
    CAudioInHistoryItem copy(&lock);
    ASSERT_TRUE(copy.FromJson(ParseJson(json)));
    // Comparing the text written again covers the members that have no check of their own here.
    EXPECT_EQ(ItemJson(copy), json);
    EXPECT_EQ(copy.GetTime().value, 0x0807060504030201ULL);
    ASSERT_NE(copy.GetCrosslinkDetails(), nullptr);
    EXPECT_EQ(copy.GetCrosslinkDetails()->GetCompanyName(), L"Acme");
}

}  // namespace
