/*
 * Pushes texts, alerts, images, locations, receipts and emergencies to a served node as a contact,
 * a channel or the dispatch account, and checks the reply as well as the effect. Effects appear in
 * two places: calls recorded by m_client, and journal entries written by the node's neighbours.
 * Both pile up during a test, so the expected counts cover everything pushed so far. Picture
 * downloads run on a job runner after the reply, so tests that accept a new picture from a contact
 * wait for their journal entries. Times in commands are on the server's clock, and the expected
 * ones are 100 seconds less.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Clocks.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/session/ServedNodeTest.h"
#include "tests/support/service/ContentPushes.h"

namespace {

namespace content = test::ContentPushes;

// The server's clock runs this many seconds ahead of the client's.
constexpr int kOffset = 100;
// 30 days of 86400 seconds each.
constexpr std::int64_t kThirtyDays = 2592000;

// The arguments of the controller's calls for a text and an alert.
using TextArgs =
    std::tuple<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::wstring, std::wstring, std::uint32_t, std::string,
               std::string, std::int64_t, std::int64_t, std::shared_ptr<CCrosslinkMsgDetails>>;
using AlertArgs =
    std::tuple<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::wstring, std::wstring, std::uint32_t, std::string,
               std::string, std::string, std::int64_t, std::int64_t, int, std::shared_ptr<CCrosslinkMsgDetails>>;

// The received content commands pushed to the node over its pipe, with the server's clock ahead of the client's.
// Their neighbours write into the journal; the picture downloads run on a real job runner.
class ReceivedContentTest : public test::ServedNodeTest {
protected:
    ReceivedContentTest() {
        // The clock offset and the job runner must be set before Start(), so that the node finds
        // them from its first command on.
        m_client.SetResult("GetServerTimeOffset", kOffset);
        m_client.SetResult("GetDispatcher", m_pictures.Runner());
        Start();
    }
    ~ReceivedContentTest() override {
        // Stop gets WaitForLink as its means of waiting, so the link can keep running until the
        // runner's condition holds. This has to happen in this destructor, while the base fixture
        // with its link still exists.
        m_pictures.Stop([this](const std::function<bool()>& done) { return WaitForLink(done); });
    }

    std::size_t Journaled(const std::string& entry) const { return m_journal->Count(entry); }
    // The journal's entries that begin with `prefix`, in order.
    std::vector<std::string> JournaledAs(const std::string& prefix) const {
        // A prefix can gather several kinds of entry: "Emergency" finds both EmergencyStarted and
        // EmergencyEnded.
        auto entries = m_journal->Entries();
        std::erase_if(entries, [&](const std::string& entry) { return !entry.starts_with(prefix); });
        return entries;
    }
    template <class Tuple>
    Tuple LastArgsOf(const std::string& name) const {
        // The empty Tuple serves only to name its element types: std::apply unpacks it, and
        // decltype turns each element into a template argument of LastArgs. Its values are not
        // used, but every element type must be default constructible.
        return std::apply([&](auto... types) { return m_client.LastArgs<decltype(types)...>(name); }, Tuple{});
    }
    TextArgs LastText() const { return LastArgsOf<TextArgs>("OnTextMessageReceived"); }
    AlertArgs LastAlert() const { return LastArgsOf<AlertArgs>("OnCallAlertReceived"); }
    std::shared_ptr<BUDDY_::CItem> LastLocationItem() const {
        return std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::shared_ptr<CLocationHistoryItem>>(
            "OnLocationReceived"));
    }
    // Seconds of the server's clock that lie `age` seconds before the client's now.
    std::int64_t ServerSecondsAgo(std::int64_t age) const { return GetUnixTime() - age + kOffset; }

    test::RunnerOnExecutor m_pictures;
};

TEST_F(ReceivedContentTest, ATextDeliveredTwiceWithinTenMinutesIsShownOnceAndAnsweredTwice) {
    const std::string body =
        content::Text(7, "u1", R"(Hi \/ there)", R"("sts":1700000100,"eid":"e1","author_full_name":"Bob \\/ B")");
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(Answer(FromBob(body)), Success());
    ASSERT_EQ(m_client.Calls("OnTextMessageReceived"), 1u);
    // The sent time 1700000100 less the offset of 100 gives 1700000000. The body writes the name
    // as Bob \\/ B, which JSON reads as Bob \/ B; the expected Bob / B shows that the remaining \/
    // is turned into a slash too.
    EXPECT_EQ(LastText(), (TextArgs{m_bob, L"", L"Bob / B", L"Hi / there", 7, "e1", "u1", 1700000000, 0, nullptr}));
    // Another id, or the same one after the window, is another text.
    EXPECT_EQ(Answer(FromBob(content::Text(8, "u1", "again"))), Success());
    // One millisecond more than the ten minutes (600000 ms) in which a repeat is held back. The
    // three calls below are the first text, the one with id 8, which shares "u1" with it, and this
    // late repeat.
    AdvanceBy(600001);
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(m_client.Calls("OnTextMessageReceived"), 3u);
}

TEST_F(ReceivedContentTest, AChannelTextNamesItsAuthorAndATextWithoutSenderItemIsAnInvalidRequest) {
    EXPECT_EQ(Answer(FromNews(content::ChannelText("ann", 3, "hello"))), Success());
    EXPECT_EQ(std::get<0>(LastText()), m_news);
    EXPECT_EQ(std::get<1>(LastText()), L"ann");
    // A command from the dispatch account counts as sent by the contact named in "on_behalf". No
    // contact is called nobody, so the text has no item to be shown under.
    EXPECT_EQ(Answer(FromDispatch(content::Text(4, "u4", "hi", R"("on_behalf":"nobody")"))), Error("invalid request"));
    // The channel form of a text is refused from a contact, even though bob himself is known.
    EXPECT_EQ(Answer(FromBob(content::ChannelText("ann", 5, "not a channel"))), Error("invalid request"));
    EXPECT_EQ(m_client.Calls("OnTextMessageReceived"), 1u);
}

// The limit is inclusive: an age of 2592000 seconds is still shown, 2592001 is not. The exact
// limit holds only while the client's clock stands still between building a command and handling
// it.
TEST_F(ReceivedContentTest, AnAlertOlderThanThirtyDaysIsAnsweredAndNotShown) {
    const struct {
        std::int64_t age;
        bool shown;
    } cases[] = {{kThirtyDays + 1, false}, {kThirtyDays, true}, {0, true}};
    // A fresh id for each alert, so that none can pass for a repeat of the one before.
    std::uint32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        const std::size_t before = m_client.Calls("OnCallAlertReceived");
        EXPECT_EQ(Answer(FromBob(content::Alert(id++, ServerSecondsAgo(c.age)))), Success());
        EXPECT_EQ(m_client.Calls("OnCallAlertReceived"), before + (c.shown ? 1 : 0));
    }
    // The last case has age 0: it was sent as the client's now plus 100, and taking off the offset
    // gives now again.
    EXPECT_EQ(std::get<8>(LastAlert()), GetUnixTime());
    // A zero time stays zero and is never old.
    EXPECT_EQ(Answer(FromBob(content::Alert(id, 0))), Success());
    EXPECT_EQ(std::get<8>(LastAlert()), 0);
}

// Only the JSON integers 1 to 3 are taken as they are. 5 and 0 are out of range, "2" is a string
// and 2.0 is not an integer, so each of these becomes 1.
TEST_F(ReceivedContentTest, AnAlertLevelOutsideOneToThreeIsOne) {
    const struct {
        const char* level;
        int shown;
    } cases[] = {{"5", 1}, {"0", 1}, {"3", 3}, {"2", 2}, {R"("2")", 1}, {"2.0", 1}};
    std::uint32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Time 0 keeps the age limit out of play, so each alert reaches the client and its level
        // can be read.
        EXPECT_EQ(Answer(FromBob(content::Alert(id++, 0, std::string(R"("level":)") + c.level))), Success());
        EXPECT_EQ(std::get<10>(LastAlert()), c.shown);
    }
}

TEST_F(ReceivedContentTest, AnAlertCarriesWhatItAnnouncesAndOnlyTheChannelFormItsAuthor) {
    EXPECT_EQ(Answer(FromBob(content::Alert(9, ServerSecondsAgo(60), R"("timestamp":1700000100,"message":"Come \\/ now",
        "eid":"e9","uid":"u9","emergency_id":"m9","author_full_name":"Bob B","level":2,"author":"ann")"))),
              Success());
    // The author stays empty although the body names "ann", because this is not the channel form.
    // Both times lose the offset: the alert's own becomes now minus 60, and 1700000100 becomes
    // 1700000000.
    EXPECT_EQ(LastAlert(), (AlertArgs{m_bob, L"", L"Come / now", L"Bob B", 9, "e9", "u9", "m9", GetUnixTime() - 60,
                                      1700000000, 2, nullptr}));
    // The channel form's time is "ts"; its "timestamp" is not read.
    EXPECT_EQ(Answer(FromNews(content::ChannelAlert("ann", 10, ServerSecondsAgo(5), R"("timestamp":1700000100)"))),
              Success());
    const AlertArgs args = LastAlert();
    EXPECT_EQ(std::get<0>(args), m_news);
    EXPECT_EQ(std::get<1>(args), L"ann");
    EXPECT_EQ(std::get<8>(args), GetUnixTime() - 5);
    EXPECT_EQ(std::get<9>(args), 0);
    // An alert nobody can be found for is answered success all the same.
    EXPECT_EQ(Answer(FromDispatch(content::Alert(11, 0, R"("on_behalf":"nobody")"))), Success());
    // Still the two alerts from above: the one for nobody was answered with success but shown to
    // no one. A text in the same position gets "invalid request".
    EXPECT_EQ(m_client.Calls("OnCallAlertReceived"), 2u);
}

TEST_F(ReceivedContentTest, ANewImageIsAddedWithItsDetailsAndFetchedThumbnailFirstOnTheJobRunner) {
    // Both times lose the offset before the conversion: "tts" 1700000100 becomes 1700000000 and
    // "sts" 100 becomes 0. A FILETIME counts 100 ns steps from 1601, so the first is (1700000000 +
    // 11644473600) * 10000000. The closing 1 of the journal entry goes with "Camera"; "library"
    // gives 2 in the on-behalf test.
    EXPECT_EQ(Answer(FromBob(content::Image("pics.example", "i1", R"("ct":"jpg","tts":1700000100,"sts":100,
        "s":"Camera","eid":"e1","author_full_name":"Bob \\/ B")"))),
              Success());
    // 1700000000 and 0 seconds since 1970 as FILETIMEs.
    EXPECT_EQ(Journaled("AddIncomingImage bob bob 'Bob / B' 133444736000000000 116444736000000000 jpg pics.example "
                        "i1 1"),
              1u);
    EXPECT_EQ(Journaled("SetExternalId #1 e1"), 1u);
    EXPECT_EQ(Journaled("SetReview #1 0 ''"), 1u);
    // The command text is kept for an image under review, and this one has no "review" field.
    EXPECT_TRUE(JournaledAs("KeepCommandText").empty());
    EXPECT_TRUE(JournaledAs("MarkSentOnBehalf").empty());
    // The reply arrives before the downloads are done, so the test waits for both reads and then
    // checks their order.
    ASSERT_TRUE(WaitForLink([&] { return JournaledAs("PictureRead").size() == 2; }));
    EXPECT_EQ(JournaledAs("PictureRead"), (std::vector<std::string>{"PictureRead #1 pics.example i1 jpg thumbnail",
                                                                    "PictureRead #1 pics.example i1 jpg full"}));
}

TEST_F(ReceivedContentTest, ImagesNeedASenderThatMaySendThemAndAServerAndId) {
    // A known channel whose images are switched off is refused with the same "authorise" as a
    // sender who can't be found. An empty server or id from a permitted sender gives "invalid
    // request" instead.
    m_news->SetImagesDisabled(true);
    EXPECT_EQ(Answer(FromNews(content::Image("pics.example", "i1", R"("channel":true,"author":"ann")"))),
              Error("authorise"));
    EXPECT_EQ(Answer(FromDispatch(content::Image("pics.example", "i2", R"("on_behalf":"nobody")"))),
              Error("authorise"));
    EXPECT_EQ(Answer(FromBob(content::Image("", "i3"))), Error("invalid request"));
    EXPECT_EQ(Answer(FromBob(content::Image("pics.example", ""))), Error("invalid request"));
    EXPECT_TRUE(JournaledAs("AddIncomingImage").empty());
    m_news->SetImagesDisabled(false);
    // The refused "i1" left nothing behind, so the same image is now accepted as new. The blanks
    // around the author are trimmed: " ann " is entered as "ann".
    EXPECT_EQ(Answer(FromNews(content::Image("pics.example", "i1", R"("channel":true,"author":" ann ")"))), Success());
    EXPECT_EQ(JournaledAs("AddIncomingImage").size(), 1u);
    EXPECT_TRUE(JournaledAs("AddIncomingImage")[0].starts_with("AddIncomingImage news ann "));
}

TEST_F(ReceivedContentTest, AnImageRepeatOnlyUpdatesItsReview) {
    const std::string first = content::Image("pics.example", "i1", R"("review":true)");
    EXPECT_EQ(Answer(FromBob(first)), Success());
    // The review number follows from the fields: 0 without "review", 1 with "review" alone, 3 when
    // "approved" is true and 4 when it is false.
    EXPECT_EQ(Journaled("SetReview #1 1 ''"), 1u);
    // The command is kept whole, as compact JSON.
    EXPECT_EQ(Journaled(R"(KeepCommandText #1 {"command":"image","id":"i1","review":true,"server":"pics.example"})"),
              1u);
    EXPECT_EQ(Answer(FromBob(content::Image("pics.example", "i1", R"("review":true,"approved":true,
        "reviewed_by":"mod")"))),
              Success());
    EXPECT_EQ(JournaledAs("AddIncomingImage").size(), 1u);
    // The repeat is matched by sender, server and id and goes to UpdateReview, so the number of
    // images added stays at one.
    EXPECT_EQ(Journaled("UpdateReview bob bob pics.example i1 3 'mod'"), 1u);
    // These are the two reads of the first delivery; waiting for them lets the download finish
    // before the fixture is taken down.
    ASSERT_TRUE(WaitForLink([&] { return JournaledAs("PictureRead").size() == 2; }));
}

TEST_F(ReceivedContentTest, AReviewOfTheUsersOwnImageOnAChannelSetsItsReviewAndQueuesIt) {
    // The image has to be among the user's transfers before the command arrives, since the review
    // is applied to the image found there.
    const auto known = m_content->AddKnownImage(m_news, "i7");
    // The author "Alice" is taken for the user alice, so case does not count in this comparison.
    // With "approved" false the review number is 4.
    EXPECT_EQ(Answer(FromNews(content::Image("pics.example", "i7", R"("channel":true,"author":"Alice",
        "review":true,"approved":false,"reviewed_by":"mod")"))),
              Success());
    const std::string name = test::FakeContent::Name(known);
    EXPECT_EQ(Journaled("SetReview " + name + " 4 'mod'"), 1u);
    EXPECT_EQ(Journaled("QueueItemUpdate " + name), 1u);
    EXPECT_TRUE(JournaledAs("AddIncomingImage").empty());
    // Of an image the user's transfers do not hold, nothing is made either.
    EXPECT_EQ(Answer(FromNews(content::Image("pics.example", "i8", R"("channel":true,"author":"alice",
        "review":true,"approved":true)"))),
              Success());
    EXPECT_TRUE(JournaledAs("AddIncomingImage").empty());
}

TEST_F(ReceivedContentTest, TheDispatchAccountSendsAnImageOnBehalfOfAContact) {
    EXPECT_EQ(Answer(FromDispatch(content::Image("pics.example", "i1", R"("on_behalf":"bob","s":"library")"))),
              Success());
    ASSERT_EQ(JournaledAs("AddIncomingImage").size(), 1u);
    // The image is entered under bob, with bob as its author too, and not under the dispatch
    // account; the separate mark below records that it was sent on his behalf.
    EXPECT_TRUE(JournaledAs("AddIncomingImage")[0].starts_with("AddIncomingImage bob bob "));
    EXPECT_TRUE(JournaledAs("AddIncomingImage")[0].ends_with(" 2"));
    EXPECT_EQ(Journaled("MarkSentOnBehalf #1"), 1u);
    ASSERT_TRUE(WaitForLink([&] { return JournaledAs("PictureRead").size() == 2; }));
}

TEST_F(ReceivedContentTest, ALocationIsShownOnceAndOneWithoutUsablePlaceIsAnInvalidRequest) {
    const std::string body = content::Location(4, R"("usid":"place1")");
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(Answer(FromBob(body)), Success());
    ASSERT_EQ(m_client.Calls("OnLocationReceived"), 1u);
    EXPECT_EQ(LastLocationItem(), m_bob);
    // The same place under a new id is a new location and is shown again.
    EXPECT_EQ(Answer(FromBob(content::Location(5, R"("usid":"place1")"))), Success());
    EXPECT_EQ(m_client.Calls("OnLocationReceived"), 2u);
    EXPECT_EQ(Answer(FromBob(content::Location(6))), Error("invalid request"));
    EXPECT_EQ(Answer(FromDispatch(content::Location(7, R"("usid":"x","on_behalf":"nobody")"))),
              Error("invalid request"));
    // Five locations were pushed, and four were read for bob: the first, its repeat, number 5, and
    // number 6, which names no place. The repeat was thus read as well before it was dropped. The
    // one on behalf of nobody has no contact to be read for.
    EXPECT_EQ(Journaled("LocationFromPush bob"), 4u);
}

TEST_F(ReceivedContentTest, AReceiptSetsTheDeliveryStatusOfItsKind) {
    // In each entry the first number is the kind: audio 1, alert 2, image 4, text 8, and 8 as well
    // for an empty or unknown kind. The second is the status: both errors 16711680, viewed 32,
    // received 16, and 0 for others. Case counts, so "Received" for "Audio" ends as 8 and 0.
    const struct {
        const char* status;
        const char* kind;
        const char* entry;
    } cases[] = {
        {"error_resend", "audio", "1 16711680"},
        {"error_fatal", "alert", "2 16711680"},
        {"viewed", "text", "8 32"},
        {"received", "", "8 16"},
        {"Received", "Audio", "8 0"},
        {"delivered", "image", "4 0"},
    };
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::string itemId(1, 'm');
        // Each case has its own item id, m1 to m6, so its journal entry cannot be mistaken for
        // that of another case.
        itemId += std::to_string(id++);
        EXPECT_EQ(Answer(FromBob(content::Receipt(itemId, c.status, c.kind))), Success());
        EXPECT_EQ(Journaled("SetDeliveryStatusById bob " + itemId + " " + c.entry), 1u);
    }
    EXPECT_EQ(Answer(FromNews(content::Receipt("m9", "viewed", "audio"))), Success());
    EXPECT_EQ(Journaled("SetDeliveryStatusById news m9 1 32"), 1u);
}

TEST_F(ReceivedContentTest, AnImageReceiptReachesTheSharedImagesInLocalTimeAndRepeatsHaveNoEffect) {
    const std::string body = content::Receipt("i1", "viewed", "image", R"("server":"pics.example","ts":1700000100)");
    EXPECT_EQ(Answer(FromBob(body)), Success());
    EXPECT_EQ(Answer(FromBob(body)), Success());
    // One image receipt has two effects, the notice to the shared images, with 1700000100 turned
    // into 1700000000, and the delivery status. The repeat is answered with success but adds to
    // neither.
    EXPECT_EQ(JournaledAs("OnReceipt"), (std::vector<std::string>{"OnReceipt bob pics.example i1 1700000000 viewed"}));
    EXPECT_EQ(JournaledAs("SetDeliveryStatusById"), (std::vector<std::string>{"SetDeliveryStatusById bob i1 4 32"}));
}

TEST_F(ReceivedContentTest, AReceiptNeedsItsIdAndStatusAndAKnownSender) {
    EXPECT_EQ(Answer(FromBob(R"({"command":"receipt","status":"viewed","for":"audio"})")), Error("invalid request"));
    // An empty status counts as a missing one.
    EXPECT_EQ(Answer(FromBob(content::Receipt("m1", "", "audio"))), Error("invalid request"));
    EXPECT_EQ(Answer(FromDispatch(content::Receipt("m2", "viewed", "audio", R"("on_behalf":"nobody")"))),
              Error("authorise"));
    // A receipt on behalf of bob is entered under bob, as if he had sent it himself.
    EXPECT_EQ(Answer(FromDispatch(content::Receipt("m3", "viewed", "audio", R"("on_behalf":"bob")"))), Success());
    EXPECT_EQ(JournaledAs("SetDeliveryStatusById"), (std::vector<std::string>{"SetDeliveryStatusById bob m3 1 32"}));
}

TEST_F(ReceivedContentTest, AnEmergencyNeedsItsIdAndAuthor) {
    const std::string channel = R"("channel":true)";
    EXPECT_EQ(Answer(FromNews(content::Emergency(true, "e1", "ann", channel))), Success());
    EXPECT_EQ(Answer(FromNews(content::Emergency(false, "e1", "ann", channel))), Success());
    EXPECT_EQ(Answer(FromNews(content::Emergency(false, "e1", "", channel))), Error("invalid"));
    EXPECT_EQ(Answer(FromNews(content::Emergency(true, "", "ann", channel))), Error("invalid"));
    // The author must be a string; the number 7 is refused like an empty author.
    EXPECT_EQ(Answer(FromBob(R"({"command":"emergency_start","emergency_id":"e2","author":7})")), Error("invalid"));
    EXPECT_EQ(Answer(FromBob(content::Emergency(true, "e3", "bob"))), Success());
    // The id and author are valid here, but the sender can't be found, which has an error of its
    // own.
    EXPECT_EQ(Answer(FromDispatch(content::Emergency(false, "e1", "ann", R"("on_behalf":"nobody")"))),
              Error("not found"));
    // The refused commands left no entry. Bob's emergency needed no "channel" field and is entered
    // with him as both item and author.
    EXPECT_EQ(JournaledAs("Emergency"),
              (std::vector<std::string>{"EmergencyStarted news ann e1", "EmergencyEnded news ann e1",
                                        "EmergencyStarted bob bob e3"}));
}

}  // namespace
