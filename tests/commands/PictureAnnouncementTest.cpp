/*
 * Checks the requests that announce a picture and that send back a verdict on one, first as bare
 * jobs and then through the link to a played peer. Tests without a session call GetBody, OnReply
 * and OnFinished directly, in the order a request goes through them; the others post the job and
 * wait. The callbacks of both kinds of job append to lists in the fixture, and the tests read
 * copies of these. Results pile up over a test, so a case looks at the newest entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CNetworkPictureReview.h"
#include "commands/CNetworkPictureSend.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"

namespace {

// The announcement and the review of pictures with bob, a peer the local service plays, through the link.
class PictureAnnouncementTest : public test::CommandTest {
protected:
    // As the table of replies below shows, state 2 is set while the review is under way, 3 stands
    // for approved, 4 for declined and 1 for a review that failed.
    struct Review {
        int state;
        std::wstring reviewer;
    };

    PictureAnnouncementTest() {
        m_service.AddPeer(m_peer);
        // Bob's key is the only one the client knows; for another name it answers null.
        m_client.On("GetPublicKey", [this](const std::string& name) -> std::shared_ptr<Crypt::CRsa> {
            return name == "bob" ? test::PublicHalf(*m_peer.KeyPair()) : nullptr;
        });
        // FILETIME counts units of 100 nanoseconds, so dividing by 10000000 gives seconds: the
        // message time of 200000000 is sent as "sts":20.
        m_client.On("ToServerTime",
                    [](const plat::FILETIME* time) { return static_cast<std::int64_t>(time->value / 10000000); });
        m_bob->SetLocations({m_peer.UdpLocation(5)});
        m_list->UpdateOwnItem();
    }

    PictureAnnouncement Picture(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        PictureAnnouncement picture;
        picture.recipient = recipient;
        picture.mimeType = "image/jpeg";
        // The quote in the id and the slash in the content type have to be escaped in the body, as
        // the expected text shows.
        picture.id = "p\"1";
        picture.server = "10.1.2.3:443";
        picture.camera = true;
        picture.messageTime.value = 20 * 10000000ULL;
        picture.takenTime.value = 30 * 10000000ULL;
        return picture;
    }
    std::shared_ptr<CNetworkPictureSend> Send(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        // The callback writes into the fixture under m_mutex, since a posted job may end while the
        // test is reading Sent().
        return std::make_shared<CNetworkPictureSend>(&m_client, Picture(recipient), [this](int code) {
            std::lock_guard lock(m_mutex);
            m_sent.push_back(code);
        });
    }
    std::shared_ptr<CNetworkPictureReview> ReviewOf(const std::string& message, bool approve) {
        return std::make_shared<CNetworkPictureReview>(
            &m_client, m_bob,
            [this](int state, const std::wstring& reviewer) {
                std::lock_guard lock(m_mutex);
                m_reviews.push_back({state, reviewer});
            },
            message, approve,
            [this](bool succeeded) {
                std::lock_guard lock(m_mutex);
                m_done.push_back(succeeded);
            });
    }
    std::vector<int> Sent() {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    std::vector<Review> Reviews() {
        std::lock_guard lock(m_mutex);
        return m_reviews;
    }
    std::vector<bool> Done() {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(1024)};
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");

private:
    std::mutex m_mutex;
    std::vector<int> m_sent;
    std::vector<Review> m_reviews;
    std::vector<bool> m_done;
};

// A picture for one contact has no author_full_name at all. One for a channel has it in each case,
// as an empty string when the user has neither a full name nor a job title, and otherwise as the
// display name.
TEST_F(PictureAnnouncementTest, AnImageToAManyUserItemAlwaysNamesItsAuthor) {
    const auto own = m_list->GetOwnItem();
    EXPECT_EQ(Send(m_bob)->GetBody(), R"({"command":"image","ct":"image\/jpeg","id":"p\"1","server":"10.1.2.3:443",)"
                                      R"("to":"bob","s":"camera","sts":20,"tts":30})");
    const struct {
        std::wstring fullName;
        std::wstring jobTitle;
        bool named;
    } cases[] = {
        {L"", L"", false},
        {L"Alice A/B", L"", true},
        {L"", L"Dispatcher", true},
    };
    for (const auto& c : cases) {
        own->SetFullName(c.fullName);
        own->SetJobTitle(c.jobTitle);
        // Parsed before comparing, so that the slash in "Alice A/B" is not compared in its escaped
        // form.
        const Json::Value body = test::ParsedJson(Send(m_news)->GetBody());
        ASSERT_TRUE(body["author_full_name"].isString());
        EXPECT_EQ(body["author_full_name"].asString(), c.named ? WideToUtf8(own->GetDisplayName()) : "");
    }
    EXPECT_NE(Send(m_news)->GetBody().find(R"("author_full_name":")"), std::string::npos);
}

// An error that is not recognised ends as code 1 but does not displace a known one: "authorise"
// followed by "busy" still reports 25, while "busy" followed by "invalid request" reports 10. An
// empty error and a status other than success also give 1.
TEST_F(PictureAnnouncementTest, TheAnnouncementsOutcomeComesFromItsReplies) {
    const struct {
        std::vector<std::string> replies;
        bool accepted;
        int code;
    } cases[] = {
        {{R"({"status":"SUCCESS"})"}, true, 0},
        {{R"({"error":"authorise"})"}, false, 25},
        {{R"({"error":"channel_readonly"})"}, false, 25},
        {{R"({"error":"invalid request"})"}, false, 10},
        {{R"({"error":"busy"})"}, false, 1},
        {{R"({"error":"authorise"})", R"({"error":"busy"})"}, false, 25},
        {{R"({"error":"busy"})", R"({"error":"invalid request"})"}, false, 10},
        {{R"({"error":""})"}, false, 1},
        {{R"({"status":"failed"})"}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies.back());
        auto job = Send(m_bob);
        bool accepted = false;
        for (const std::string& reply : c.replies) {
            std::string error;
            // Each reply overwrites the flag, so OnFinished is given the verdict on the last one,
            // while the job itself keeps the code gathered from all of them.
            accepted = job->OnReply(test::ParsedJson(reply), error);
        }
        EXPECT_EQ(accepted, c.accepted);
        job->OnFinished(accepted, {});
        EXPECT_EQ(Sent().back(), c.code);
    }
}

TEST_F(PictureAnnouncementTest, AnAnnouncementReachesThePeerEncipheredAndTellsTheGallery) {
    StartSession();
    auto job = Send(m_bob);
    Post(job);
    ASSERT_TRUE(WaitForLink([&] { return !Sent().empty(); }));
    EXPECT_EQ(Sent(), std::vector<int>{0});
    ASSERT_EQ(m_peer.Arrivals().size(), 1u);
    EXPECT_TRUE(m_peer.Arrivals()[0].enciphered);
    // The peer compares equal after deciphering, so the body crossed the link unchanged.
    EXPECT_EQ(m_peer.Arrivals()[0].body, job->GetBody());

    // A refusal by the peer takes the same way as the "authorise" row above and ends as 25.
    m_peer.SetAnswer(test::PeerAnswer::Error, "authorise");
    Post(Send(m_bob));
    ASSERT_TRUE(WaitForLink([&] { return Sent().size() == 2; }));
    EXPECT_EQ(Sent().back(), 25);
}

// The members review and reviewed_by are dropped, and approved is overwritten with the new verdict
// or added when absent. The members come out sorted by name. A message that is not a JSON object
// gives an empty body.
TEST_F(PictureAnnouncementTest, TheReviewSendsTheMessageBackWithTheVerdict) {
    EXPECT_EQ(CNetworkPictureReview::ReviewBody(
                  R"({"command":"image","id":"p1","review":true,"reviewed_by":"x","approved":false})", true),
              R"({"approved":true,"command":"image","id":"p1"})");
    EXPECT_EQ(CNetworkPictureReview::ReviewBody(R"({"command":"image"})", false),
              R"({"approved":false,"command":"image"})");
    EXPECT_EQ(CNetworkPictureReview::ReviewBody("[1]", true), "");
}

// A verdict that someone else gave first wins over the user's own: approving a picture that is
// "already declined" is accepted and ends in state 4 with that reviewer. When the reply is
// refused, the reviewer it names is left out, as with erin.
TEST_F(PictureAnnouncementTest, TheReviewStateFollowsTheReplies) {
    const struct {
        bool approve;
        std::string reply;
        bool accepted;
        int state;
        std::wstring reviewer;
    } cases[] = {
        {true, R"({"status":"success","reviewed_by":"carol"})", true, 3, L"carol"},
        {false, R"({"status":"Success"})", true, 4, L""},
        {true, R"({"error":"already declined","reviewed_by":"dave"})", true, 4, L"dave"},
        {false, R"({"error":"already approved"})", true, 3, L""},
        {true, R"({"error":"not allowed","reviewed_by":"erin"})", false, 1, L""},
        {true, R"({})", false, 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        auto job = ReviewOf(R"({"command":"image","id":"p1","review":true})", c.approve);
        // Reported by the time the job has been made, before any reply.
        EXPECT_EQ(Reviews().back().state, 2);
        std::string error;
        EXPECT_EQ(job->OnReply(test::ParsedJson(c.reply), error), c.accepted);
        EXPECT_EQ(Reviews().back().state, c.state);
        EXPECT_EQ(Reviews().back().reviewer, c.reviewer);
        job->OnFinished(c.accepted, {});
        EXPECT_EQ(Done().back(), c.accepted);
    }
}

TEST_F(PictureAnnouncementTest, AReviewReachesThePeerAndRecordsTheVerdict) {
    StartSession();
    auto job = ReviewOf(R"({"command":"image","id":"p1","review":true})", false);
    Post(job);
    ASSERT_TRUE(WaitForLink([&] { return !Done().empty(); }));
    // True means that the review went through, not that the picture was approved; the verdict is
    // in the state, here 4 for declined.
    EXPECT_TRUE(Done()[0]);
    EXPECT_EQ(Reviews().back().state, 4);
    ASSERT_EQ(m_peer.Arrivals().size(), 1u);
    EXPECT_EQ(m_peer.Arrivals()[0].body, R"({"approved":false,"command":"image","id":"p1"})");
}

}  // namespace
