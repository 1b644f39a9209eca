/*
 * Checks what an image in the history keeps when it passes through JSON or a database row, and
 * what is worked out from it: channel or not, review state, sent time, file names and search
 * matches. Received items are mostly built from JSON text and then either asked directly or
 * inserted, loaded again and compared. The clock is virtual and starts at the very instant that
 * Now() gives, so an item's age comes either from an earlier time in its JSON or from advancing
 * the clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItemImage.h"
#include "history/HistoryTime.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/ItemDatabaseFixture.h"

namespace {

using history_test::Describe;
using history_test::ItemJson;
using history_test::ParseJson;

constexpr char kId[] = "0123456789abcdef0123456789abcdef";
// FILETIME counts in steps of 100 ns, ten million to the second: 3600 * 10,000,000 =
// 36,000,000,000.
constexpr std::uint64_t kOneHour = 36000000000ULL;

class ImageItemTest : public history_test::ItemDatabaseFixture {
protected:
    ImageItemTest() { m_clock->SetUnixMs(1700000000000); }

    // A fixed instant, equal to where the constructor puts the clock. It does not follow the
    // clock: after an Advance, an item stamped with Now() is that much older.
    plat::FILETIME Now() const { return history::StoredSecondsToFileTime(1700000000); }

    // A received image of the current form with the given members after "from".
    std::unique_ptr<CHistoryItemImage> Received(const std::string& members, plat::FILETIME time) {
        // `members` is pasted straight after the "from" value, so it must be empty or begin with a
        // comma. The id is kId for each item made here, so two of them in one test share it.
        auto item = std::make_unique<CHistoryItemImage>();
        const std::string json = std::string(R"({"in":1,"id":")") + kId + R"(","time":")" +
                                 history::FileTimeToHexText(time) + R"(","from":"Night")" + members + "}";
        EXPECT_TRUE(item->FromJson(ParseJson(json))) << json;
        return item;
    }

    // The same id can come through here repeatedly: the review test inserts kId on each pass and
    // still expects Column to give one row, which holds only while an insert replaces the earlier
    // row.
    std::unique_ptr<CHistoryItemImage> ThroughDatabase(const CHistoryItemImage& item) {
        Insert(item);
        return Load(std::make_unique<CHistoryItemImage>(), item.GetHistoryId());
    }

    history_test::Contacts m_contacts;
    // Made from m_contacts, so it must stay declared after it.
    std::shared_ptr<BUDDY_::CChannel> m_night = m_contacts.MakeChannel(L"Night");
};

// A received image is a channel's when it has an author, unless "ch" says otherwise.
TEST_F(ImageItemTest, AnAuthorWithoutChMakesAChannelImage) {
    // The last case gives "ch" as a string: a value that is not a boolean counts as absent, and
    // the author decides again.
    const std::pair<const char*, bool> cases[] = {
        {R"(,"author":"alice")", true},
        {"", false},
        {R"(,"author":"alice","ch":false)", false},
        {R"(,"ch":true)", true},
        {R"(,"author":"alice","ch":"no")", true},
    };
    for (const auto& [members, channel] : cases) {
        EXPECT_EQ(Received(members, Now())->IsChannel(), channel) << members;
    }
    // The author rule is for received images. With "in":0 the author is dropped while reading, so
    // it can neither show up as a name nor turn the image into a channel's.
    CHistoryItemImage sent;
    ASSERT_TRUE(sent.FromJson(ParseJson(R"({"in":0,"time":"0102030405060708","to":"bob","author":"alice"})")));
    EXPECT_FALSE(sent.IsChannel());
    EXPECT_FALSE(sent.IsIncoming());
    EXPECT_EQ(sent.GetAuthorName(), L"");
    // An empty "from" leaves the image without a contact, and FromJson refuses it.
    CHistoryItemImage nobody;
    EXPECT_FALSE(nobody.FromJson(ParseJson(R"({"in":1,"time":"0102030405060708","from":""})")));
}

// Both waiting states are stored as 1; a review still waiting an hour after the picture came has timed out.
TEST_F(ImageItemTest, AWaitingReviewReadsBackAsOneOrAsTimedOutAfterAnHour) {
    // Fresh, one second short of the hour and one second past it; 10,000,000 steps of 100 ns are
    // one second. The exact hour is not pinned down.
    for (const std::uint64_t age : {std::uint64_t{0}, kOneHour - 10000000, kOneHour + 10000000}) {
        // The command is escaped twice here. Parsing the JSON removes one layer and leaves
        // {\"cmd\":\"review\"}, which is what the column holds; OriginalCommand() gives it with
        // the second layer removed as well.
        const auto item = Received(R"(,"author":"alice","rev":2,"revCmd":"{\\\"cmd\\\":\\\"review\\\"}")",
                                   plat::FILETIME{Now().value - age});
        const bool timedOut = age > kOneHour;
        EXPECT_EQ(item->GetReview().State(), timedOut ? 5 : 2) << age;
        const auto stored = ThroughDatabase(*item);
        // State 2 survives in the item read from JSON but comes back from the row as 1, so the two
        // states cannot be told apart after a reload. A timed-out review is 5 on both sides.
        EXPECT_EQ(stored->GetReview().State(), timedOut ? 5 : 1) << age;
        if (!timedOut) {
            EXPECT_EQ(stored->GetReview().OriginalCommand(), R"({"cmd":"review"})");
            EXPECT_EQ(Column("ImageOriginalCommand", item->GetHistoryId()),
                      (std::vector<history_test::Row>{{R"(T:{\"cmd\":\"review\"})"}}));
        }
    }
    // Read from JSON at age zero, then stored and loaded 3601 seconds later: the time-out follows
    // the clock at that later point and is not settled when the JSON is read.
    const auto fresh = Received(R"(,"rev":2,"revCmd":"c")", Now());
    m_clock->Advance(3600 * 1000 + 1000);
    EXPECT_EQ(ThroughDatabase(*fresh)->GetReview().State(), 5);
}

// The reviewer and the command are kept in the escaped form of hand-built JSON and unescaped once when read.
TEST_F(ImageItemTest, TheReviewerAndTheCommandAreStoredEscaped) {
    CHistoryItemImage item(true, *m_night, L"alice", L"Alice A", Now(), Now(), "image/png", CHistoryItemImage::kCamera);
    item.SetReview(3, L"mod/\"one\"");
    const std::string json = ItemJson(item);
    // mod/"one" is first escaped to mod\/\"one\", and writing that as a JSON string escapes each
    // backslash, slash and quote again. The closing brace in the text looked for also pins
    // "rev_by" as the last member.
    EXPECT_NE(json.find(R"("rev":3,"rev_by":"mod\\\/\\\"one\\\""})"), std::string::npos) << json;
    CHistoryItemImage read;
    ASSERT_TRUE(read.FromJson(ParseJson(json)));
    EXPECT_EQ(read.GetReview().Reviewer(), L"mod/\"one\"");
    EXPECT_EQ(ThroughDatabase(item)->GetReview().Reviewer(), L"mod/\"one\"");
    // The row holds the value with one layer of escaping, not the plain name.
    EXPECT_EQ(Column("ImageReviewState, ImageReviewer", item.GetHistoryId()),
              (std::vector<history_test::Row>{{"I:3", R"(T:mod\/\"one\")"}}));

    // The same item is reused, so the order matters: 6 comes right after 5, and a SetReview that
    // merely ignored an unknown state would leave 5 behind. States outside the known range become
    // 0, and neither 0 nor 5 writes a reviewer.
    for (const int state : {0, 5, 6, -1}) {
        item.SetReview(state, L"x");
        const std::string written = ItemJson(item);
        EXPECT_EQ(written.find("rev_by"), std::string::npos) << state;
        EXPECT_EQ(written.find("\"rev\":5") != std::string::npos, state == 5) << state;
        EXPECT_EQ(item.GetReview().State(), state == 5 ? 5 : 0) << state;
    }
}

TEST_F(ImageItemTest, ASentAndAReceivedImageReadBackEqual) {
    CHistoryItemImage sent(false, *m_contacts.Make(L"bob", L"Bob B"), L"", L"", Now(), Now(), "image/jpeg",
                           CHistoryItemImage::kLibrary);
    // The sent time lies five seconds (50,000,000 steps) before the item's time, so a mix-up of
    // the two shows in the comparisons below.
    CHistoryItemImage received(true, *m_night, L"alice", L"Alice A", plat::FILETIME{Now().value - 50000000}, Now(),
                               "image/png", CHistoryItemImage::kCamera);
    received.SetUniqueServerId("u3");
    for (CHistoryItemImage* item : {&sent, &received}) {
        SCOPED_TRACE(item->GetContactName());
        const auto stored = ThroughDatabase(*item);
        EXPECT_EQ(Describe(*stored), Describe(*item));
        EXPECT_EQ(stored->GetSentTime().value, item->GetSentTime().value);
        EXPECT_EQ(stored->GetContentType(), item->GetContentType());
        EXPECT_EQ(stored->GetSource(), item->GetSource());
        EXPECT_EQ(stored->GetTimeSeconds(), 1700000000u);
        CHistoryItemImage read;
        ASSERT_TRUE(read.FromJson(ParseJson(ItemJson(*item))));
        // Comparing the JSON text of both items shows that a second trip adds, drops and reorders
        // nothing.
        EXPECT_EQ(ItemJson(read), ItemJson(*item));
        EXPECT_EQ(read.GetSource(), item->GetSource());
        EXPECT_EQ(read.GetSentTime().value, item->GetSentTime().value);
    }
    EXPECT_NE(ItemJson(received).find(R"("ct":"image\/png","codec":"camera","ch":true,"type":"im")"),
              std::string::npos);
    EXPECT_EQ(received.GetTitle({}), L"Alice A > Night");
    EXPECT_EQ(sent.GetTitle({}), L"Bob B");
}

// A sent time that does not decode leaves the item's time, never a partly filled one.
TEST_F(ImageItemTest, AnUndecodableSentTimeIsTheItemsTime) {
    // In turn: too short, one byte too long, the right length with characters that are not
    // hexadecimal, and empty.
    for (const char* tts : {"01", "0102030405060708ff", "01020304050607zz", ""}) {
        const auto item = Received(std::string(R"(,"tts":")") + tts + "\"", Now());
        EXPECT_EQ(item->GetSentTime().value, Now().value) << tts;
    }
    // The text lists the bytes from the lowest to the highest: 08 comes first and ends up as the
    // last byte of the number.
    EXPECT_EQ(Received(R"(,"tts":"0807060504030201")", Now())->GetSentTime().value, 0x0102030405060708ULL);
}

TEST_F(ImageItemTest, FileNamesCarryTheTimeTheIdAndASafeExtension) {
    // The extension is what follows the last slash, with its case kept, if that is one to eight
    // letters or digits; otherwise it is "jpeg". So a/b/WEBP gives WEBP, eight letters pass and
    // nine do not.
    const std::pair<const char*, const char*> cases[] = {
        {"image/png", "png"},           {"", "jpeg"},       {"png", "jpeg"},      {"image/..", "jpeg"},
        {"image/x y", "jpeg"},          {"image/", "jpeg"}, {"a/b/WEBP", "WEBP"}, {"image/abcdefghi", "jpeg"},
        {"image/abcdefgh", "abcdefgh"},
    };
    for (const auto& [contentType, extension] : cases) {
        const auto item = Received(std::string(R"(,"ct":")") + contentType + R"(","tts":"00a8d1f6b8d5d901")", Now());
        // The item's time in seconds, padded with zeros to sixteen digits. With true the name ends
        // in -0 and the extension, with false in a bare -1.
        const std::string stem = std::string("0000001700000000-") + kId;
        EXPECT_EQ(item->GetFileName(true), stem + "-0." + extension) << contentType;
        EXPECT_EQ(item->GetFileName(false), stem + "-1") << contentType;
    }
    // No "tts" is given, so the sent time is the item's own.
    const auto item = Received("", Now());
    // The sent time of 1700000000 s after 1970, in milliseconds since 1601, is a whole second.
    const std::string sentMs = std::to_string((1700000000ULL + 11644473600ULL) * 1000);
    EXPECT_EQ(item->GetFileNameBySentTime(false, false), "00" + sentMs + "-" + kId + "-1");
    // With the second argument true, a sent time on a whole second is moved to the last
    // millisecond of that second: ...600000 becomes ...600999.
    EXPECT_EQ(item->GetFileNameBySentTime(false, true),
              "00" + std::to_string(std::stoull(sentMs) + 999) + "-" + kId + "-1");
    EXPECT_EQ(item->GetFileNameBySentTime(true, true),
              "00" + std::to_string(std::stoull(sentMs) + 999) + "-" + kId + "-0.jpeg");
    // 10,000 steps are one millisecond. This time is no longer on a whole second, so the same
    // argument adds nothing and the name carries just that one millisecond.
    const auto later =
        Received(R"(,"tts":")" + history::FileTimeToHexText(plat::FILETIME{Now().value + 10000}) + "\"", Now());
    EXPECT_EQ(later->GetFileNameBySentTime(false, true),
              "00" + std::to_string(std::stoull(sentMs) + 1) + "-" + kId + "-1");
}

// A stored id names no file unless it is letters and digits alone.
TEST_F(ImageItemTest, AStoredIdThatCouldLeaveTheFolderNamesNoFile) {
    const auto item = Received(R"(,"ct":"image/png")", Now());
    Insert(*item);
    // With foreign keys enforced, rows that refer to the entry could block the change of its id.
    // The UPDATE needs no WHERE because the table holds this one row.
    history_test::Exec(Handle(), "PRAGMA foreign_keys=0; UPDATE Entries SET HistoryId='../../etc/passwd.0123456789'");
    const auto stored = Load(std::make_unique<CHistoryItemImage>(), "../../etc/passwd.0123456789");
    EXPECT_EQ(stored->GetFileName(true), "");
    EXPECT_EQ(stored->GetFileName(false), "");
    EXPECT_EQ(stored->GetFileNameBySentTime(true, true), "");
}

TEST_F(ImageItemTest, AnImageFoundByNameIsItsContactsAndShowsOnlyItsDate) {
    const auto item = Received(R"(,"author":"alice","afn":"Alice A")", Now());
    // The contact's name matches whatever its case, and an image without a contact belongs to
    // nobody.
    EXPECT_TRUE(item->BelongsTo(m_contacts.Make(L"NIGHT")));
    EXPECT_FALSE(item->BelongsTo(m_contacts.Make(L"Day")));
    EXPECT_FALSE(CHistoryItemImage().BelongsTo(m_night));
    EXPECT_TRUE(CHistoryItemImage().IsEmpty());
    EXPECT_TRUE(item->MatchesText(L"ALICE A", {}));
    // The second argument maps an author's name to another display name; alice is then found as
    // Ally.
    EXPECT_TRUE(item->MatchesText(L"ALLY", {{L"alice", L"Ally"}}));
    EXPECT_FALSE(item->MatchesText(L"BOB", {}));
    EXPECT_EQ(item->GetAuthorName(), L"alice");
    EXPECT_EQ(item->GetDisplayText(CucooClock(), false, true), L"");
    EXPECT_TRUE(item->IsImage());
}

}  // namespace
