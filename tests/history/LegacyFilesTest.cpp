/*
 * Checks the readers of the three legacy files one by one, without a store: the payload ring, the
 * answered times and the item list. The payload tests write a small ring with known bytes and read
 * ranges through CHistoryDataStorage, also across the end of the ring. The other tests feed text
 * to the parsers and compare what is left, since malformed parts are dropped without an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "history/AnsweredItems.h"
#include "history/CHistoryDataStorage.h"
#include "history/CHistoryItem.h"
#include "history/HistoryFolder.h"
#include "history/HistoryTime.h"
#include "history/LegacyItemFile.h"
#include "tests/history/LegacyFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

// A small ring, so that offsets near its end are easy to follow: data lies from 4, after the
// header, up to 1000.
constexpr std::uint32_t kLimit = 1000;
constexpr char kPayloadName[] = "Jo O'Neil's HistoryData";

std::string Time(std::uint64_t value) {
    return history::FileTimeToHexText(plat::FILETIME{value});
}

class LegacyPayloadFileTest : public ::testing::Test {
protected:
    std::filesystem::path PayloadPath() const { return m_root / "History" / kPayloadName; }
    // A new, unopened storage for each call, so each test reads the file as it stands at that
    // moment.
    CHistoryDataStorage Storage() { return CHistoryDataStorage(m_folder, "Jo O'Neil", kLimit); }

    test::TempFolder m_root;
    // Built from m_root's path, so it must be declared after it.
    HistoryFolder m_folder{m_root / "History", nullptr};
};

TEST_F(LegacyPayloadFileTest, TheHeaderIsKeptWithinTheRing) {
    // The header is the ring's write offset, brought into the range from 4 to the limit: 3 would
    // lie inside the header itself and becomes 4, and 1005 becomes 1000.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{3, 4}, {4, 4}, {640, 640}, {kLimit + 5, kLimit}};
    for (const auto& [header, offset] : cases) {
        history_test::WritePayloadFile(PayloadPath(), header, kLimit);
        EXPECT_EQ(Storage().Open(), offset) << header;
    }
    // A file of the header alone has no ring, and its header is not read.
    history_test::WritePayloadFile(PayloadPath(), 640, 4);
    EXPECT_EQ(Storage().Open(), 4u);
}

// The file is only read: a file longer than the ring is not cut, the header is not written back, whatever was read.
TEST_F(LegacyPayloadFileTest, TheFileIsNeverChanged) {
    // Both oddities at once: a header below the ring's start and 300 bytes beyond the limit.
    history_test::WritePayloadFile(PayloadPath(), 2, kLimit + 300);
    history_test::PutBytes(PayloadPath(), kLimit - 40, std::string(40, 'a'));
    const std::string before = test::ReadFileBytes(PayloadPath());
    {
        // The storage is gone before the file is compared, so a write made while closing would
        // show up too.
        CHistoryDataStorage storage = Storage();
        EXPECT_EQ(storage.Open(), 4u);
        std::string bytes;
        EXPECT_TRUE(storage.Read(bytes, kLimit - 40, 100));
        // Offset 2 lies inside the header, which is not part of the ring, so the read is refused.
        EXPECT_FALSE(storage.Read(bytes, 2, 10));
    }
    EXPECT_EQ(test::ReadFileBytes(PayloadPath()), before);
    EXPECT_EQ(test::FileMode(PayloadPath()), 0600u);
}

TEST_F(LegacyPayloadFileTest, ARangeWrapsFromTheLimitToTheRingsStart) {
    history_test::WritePayloadFile(PayloadPath(), 64, kLimit);
    // The "c" at 64 and the "z" at 959 stand just outside the range that is read; one of them in
    // the result would mean an error by one at that end.
    history_test::PutBytes(PayloadPath(), 4, std::string(60, 'b') + "c");
    history_test::PutBytes(PayloadPath(), kLimit - 41, "z" + std::string(40, 'a'));
    CHistoryDataStorage storage = Storage();
    std::string bytes;
    // From 960 there are 40 bytes up to the limit, and the other 60 come from offset 4, skipping
    // the header.
    ASSERT_TRUE(storage.Read(bytes, kLimit - 40, 100));
    EXPECT_EQ(bytes, std::string(40, 'a') + std::string(60, 'b'));
    // The same string is used again, so this also shows that a read replaces its contents and does
    // not append to them.
    ASSERT_TRUE(storage.Read(bytes, 4, 60));
    EXPECT_EQ(bytes, std::string(60, 'b'));
}

// A range beyond a file that ends early reads as nothing, never as bytes from elsewhere.
TEST_F(LegacyPayloadFileTest, ARangeBeyondTheFileReadsAsNothing) {
    history_test::WritePayloadFile(PayloadPath(), 64, 500);
    CHistoryDataStorage storage = Storage();
    std::string bytes = "left over";
    // The range 450 to 550 starts inside the 500-byte file but ends outside. The part that exists
    // is not returned, and the old contents of `bytes` are cleared.
    EXPECT_FALSE(storage.Read(bytes, 450, 100));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(storage.Read(bytes, kLimit - 40, 100));
    // 400 + 100 ends exactly at the end of the file, which still counts as inside.
    EXPECT_TRUE(storage.Read(bytes, 400, 100));
    EXPECT_EQ(bytes.size(), 100u);
}

TEST_F(LegacyPayloadFileTest, AMissingFileReadsAsNothing) {
    CHistoryDataStorage storage = Storage();
    // Without a file Open still gives the ring's start, so its result does not tell whether there
    // is one; IsOpen does.
    EXPECT_EQ(storage.Open(), 4u);
    EXPECT_FALSE(storage.IsOpen());
    std::string bytes;
    EXPECT_FALSE(storage.Read(bytes, 4, 1));
    // Neither opening nor reading may create the file.
    EXPECT_FALSE(std::filesystem::exists(PayloadPath()));
}

// Turns the store into a plain map of numbers, which can be compared and printed.
std::map<std::string, std::uint64_t> Answered(std::string_view text) {
    AnsweredStore answered;
    history::ParseAnsweredItems(text, answered);
    std::map<std::string, std::uint64_t> times;
    for (const auto& [id, time] : answered.Times()) {
        times[id] = time.value;
    }
    return times;
}

TEST(AnsweredItems, KeepsTheFirstTimeOfEveryWellFormedElement) {
    const std::string one = Time(0x01D5000000000001);
    const std::string two = Time(0x01D5000000000002);
    const std::map<std::string, std::uint64_t> expected{{"b:bob", 0x01D5000000000001}};
    // The cases in order: a plain element; a byte order mark in front; a repeated id, where the
    // first time wins; elements of the wrong kind or with a member missing, which are skipped
    // without losing the good one; times of 15 and 17 digits instead of 16; members that are not
    // strings; an object instead of an array; an array that breaks off, which gives nothing
    // although its first element is complete; and empty text.
    const std::pair<std::string, std::map<std::string, std::uint64_t>> cases[] = {
        {R"([{"id":"b:bob","ts":")" + one + R"("}])", expected},
        {"\xEF\xBB\xBF"
         R"([{"id":"b:bob","ts":")" +
             one + R"("}])",
         expected},
        {R"([{"id":"b:bob","ts":")" + one + R"("},{"id":"b:bob","ts":")" + two + R"("}])", expected},
        {R"([7,"x",{"id":"b:bob"},{"ts":")" + one + R"("},{"id":"b:bob","ts":")" + one + R"("}])", expected},
        {R"([{"id":"c:night","ts":")" + one.substr(1) + R"("},{"id":"c:night","ts":")" + one + R"(0"}])", {}},
        {R"([{"id":5,"ts":")" + one + R"("},{"id":"c:night","ts":5}])", {}},
        {R"({"id":"b:bob","ts":")" + one + R"("})", {}},
        {R"([{"id":"b:bob","ts":")" + one + R"("},)", {}},
        {"", {}},
    };
    for (const auto& [text, times] : cases) {
        EXPECT_EQ(Answered(text), times) << text;
    }
}

TEST(AnsweredItems, AFileLongerThanTheLimitIsIgnored) {
    test::TempFolder root;
    const HistoryFolder folder(root / "History", nullptr);
    const std::string array = R"([{"id":"b:bob","ts":")" + Time(42) + R"("}])";
    // The limit itself is still accepted, one byte more is not.
    for (const std::uint64_t size : {history::kLongestAnsweredFile, history::kLongestAnsweredFile + 1}) {
        std::string text = array;
        // Blanks after the array are valid JSON, so the length is the only difference between the
        // two files.
        text.resize(size, ' ');
        history_test::WriteLegacyFile(root / "History", "JoONeil's AnsweredItems", text);
        AnsweredStore answered;
        ReadAnsweredItems(answered, folder, history::AnsweredFileName("JoONeil"));
        EXPECT_EQ(answered.Times().size(), size == history::kLongestAnsweredFile ? 1u : 0u) << size;
    }
}

// Keeps the list's order, which the tests below depend on.
std::vector<std::string> IdsOf(const HistoryItemList& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item->GetHistoryId());
    }
    return ids;
}

std::string TextItem(const std::string& type, const std::string& id, std::uint64_t time) {
    return R"({"in":1,"time":")" + Time(time) + R"(","id":")" + id + R"(","from":"bob","txt":"hi","type":")" + type +
           R"("})";
}

constexpr char kIdA[] = "0123456789abcdef0123456789abcdea";
constexpr char kIdB[] = "0123456789abcdef0123456789abcdeb";
constexpr char kIdC[] = "0123456789abcdef0123456789abcdec";

// Unknown kinds and elements their kind cannot read are left out; the rest are read in the order of their times.
TEST(LegacyItemFile, ReadsTheKnownKindsInTheOrderOfTheirTimes) {
    // Two items share the time 300, B before A in the file. They stay in that order, so equal
    // times are ordered neither by id nor by chance. C appears twice, as an unknown kind at 100
    // and as a text at 200; only the second is read, and it comes first.
    const std::string items = "[\n" + TextItem("tm", kIdB, 300) + ",\n" + TextItem("zz", kIdC, 100) + ",\n" +
                              R"({"type":"tm","txt":"no time"},)" + "\n" + R"({"type":7},)" + "\n" + "[1],\n" +
                              TextItem("tm", kIdA, 300) + ",\n" + TextItem("tm", kIdC, 200) + "\n]\n";
    EXPECT_EQ(IdsOf(history::ParseLegacyItems(items)), (std::vector<std::string>{kIdC, kIdB, kIdA}));
}

// The file is parsed whole first, so one that breaks off keeps nothing, not the items before the break.
TEST(LegacyItemFile, AFileThatIsNotOneArrayGivesNothing) {
    const std::string item = TextItem("tm", kIdA, 300);
    for (const std::string& text :
         {"[\n" + item + ",\n" + item.substr(0, 20), item, std::string("[]"), std::string()}) {
        EXPECT_TRUE(history::ParseLegacyItems(text).empty()) << text;
    }
}

}  // namespace
