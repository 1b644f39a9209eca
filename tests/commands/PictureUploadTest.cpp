/*
 * Runs picture upload and removal jobs against a picture server the fixture sets up, and checks
 * the request that arrives, the code the job ends with and what the job holds afterwards. Upload
 * and Remove build a job, RunJob posts it and waits for its end, and the test then reads the
 * server's messages, the job and the log. Scripted replies and changed client answers have to be
 * in place before RunJob, since the job meets them while it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CNetworkPictureRemove.h"
#include "commands/CNetworkPictureUpload.h"
#include "commands/PictureHosts.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/ParseLocation.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/service/PictureServer.h"

namespace {

using test::ServiceMessage;

// Uploads and removals of the user's pictures at the local service's picture server.
class PictureUploadTest : public test::CommandTest {
protected:
    PictureUploadTest() { m_services.pictureHosts = std::make_shared<commands::PictureHosts>(); }

    // The default server is a marker text, because a default argument can't use the member
    // m_server; the body swaps in the real address. An empty string is not the marker and reaches
    // the job as it is.
    std::shared_ptr<CNetworkPictureUpload> Upload(bool thumbnail, const std::string& id = "p1",
                                                  const std::string& server = "use the picture server") {
        return std::make_shared<CNetworkPictureUpload>(&m_client,
                                                       server == "use the picture server" ? m_server.Address() : server,
                                                       id, "image/jpeg", thumbnail, "JPEG bytes", m_services, Record());
    }
    std::shared_ptr<CNetworkPictureRemove> Remove(const std::string& server) {
        return std::make_shared<CNetworkPictureRemove>(&m_client, server, "p1", Record());
    }
    int RunJob(const std::shared_ptr<CNetworkJobWithCB>& job) {
        Post(job);
        // EXPECT, not ASSERT: the fatal form returns without a value, which a function returning
        // int can't do. After a timeout the result is therefore still read.
        EXPECT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        return job->GetResult();
    }

    commands::Services m_services;
    test::PictureServer m_server{m_config};
};

// Off TLS the picture goes enciphered for the dispatch account, which the picture server speaks for.
TEST_F(PictureUploadTest, AnUploadArrivesAsRawBytesOfItsTypeEncipheredForTheDispatchAccount) {
    for (const bool thumbnail : {true, false}) {
        SCOPED_TRACE(thumbnail);
        EXPECT_EQ(RunJob(Upload(thumbnail)), 0);
        const ServiceMessage request = m_server.Host().Received().back();
        EXPECT_EQ(request.contentType, "image/jpeg");
        EXPECT_EQ(request.cmd, thumbnail ? "upload_image_thumb" : "upload_image");
        EXPECT_TRUE(request.enciphered);
        EXPECT_TRUE(request.opened);
        EXPECT_FALSE(request.deflated);
        EXPECT_EQ(request.body, "JPEG bytes");
        EXPECT_EQ(request.userName, "alice");
        const auto kept = thumbnail ? m_server.ThumbnailOf("p1") : m_server.PictureOf("p1");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->bytes, "JPEG bytes");
    }
    // The server that answered is one of the service's picture hosts from now on.
    EXPECT_TRUE(m_services.pictureHosts->IsKnown(nullptr, m_server.Address()));
}

TEST_F(PictureUploadTest, AThumbnailUploadSucceedsWithTheIdAndServerItHasOrIsGiven) {
    const struct {
        std::string id;
        std::string reply;
        int code;
        std::string heldId;
        // Empty means the job is expected to keep the address it was given, that of m_server.
        std::string heldServer;
    } cases[] = {
        // Neither "id" nor "server" in the reply: the job's own stand.
        {"p1", "{}", 0, "p1", ""},
        {"p1", R"({"id":"t9","server":"10.1.2.3:443"})", 0, "t9", "10.1.2.3:443"},
        {"p1", R"({"id":"","server":7})", 0, "p1", ""},
        {"", "{}", 7, "", ""},
        {"", R"({"server":"10.1.2.3:443"})", 7, "", "10.1.2.3:443"},
        {"p1", R"({"error":""})", 20, "p1", ""},
        {"p1", R"({"error":"too large","id":"t9"})", 20, "p1", ""},
        {"p1", "this is no JSON", 1, "p1", ""},
    };
    // An empty id or a server that is no string leaves the job's own values standing. Without an
    // id on either side the job ends with 7, yet still takes the server from the reply. An error
    // wins over the rest: "t9" beside "too large" is not taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_server.SetReply("upload_image_thumb", c.reply);
        auto job = Upload(true, c.id);
        EXPECT_EQ(RunJob(job), c.code);
        EXPECT_EQ(job->GetId(), c.heldId);
        EXPECT_EQ(job->GetServer(), c.heldServer.empty() ? m_server.Address() : c.heldServer);
    }
    EXPECT_EQ(Logged(L"Error 'too large' uploading 'thumbnail' to " + Utf8ToWide(m_server.Address())), 1u);
}

// A string under "error" fails the removal with 20 even when it is empty, while the number 7 there
// is passed over and gives 0. A reply that can't be parsed ends with 1.
TEST_F(PictureUploadTest, ARemovalFailsOnlyForAnErrorText) {
    const struct {
        std::string reply;
        int code;
    } cases[] = {
        {R"({"status":"success"})", 0},
        {"{}", 0},
        {R"({"error":7})", 0},
        {R"({"error":""})", 20},
        {R"({"error":"unknown id"})", 20},
        {"this is no JSON", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_server.SetReply("remove_image", c.reply);
        EXPECT_EQ(RunJob(Remove(m_server.Address())), c.code);
    }
    EXPECT_EQ(Logged(L"Error 'unknown id' removing 'p1' from " + Utf8ToWide(m_server.Address())), 1u);
    EXPECT_EQ(test::BodyOf(m_server.Host().Received().back())["id"].asString(), "p1");
    EXPECT_EQ(m_server.Host().Received().back().body, R"({"command":"remove_image","id":"p1"})");
}

TEST_F(PictureUploadTest, WithoutAServerTheCurrentSupernodeIsAsked) {
    CNetworkLocation supernode;
    // The picture server poses as the supernode, so the request lands where the test can read it.
    net::ParseNumericLocation(supernode, m_server.Address());
    m_client.SetResult("GetCurrentSupernode", supernode);
    EXPECT_EQ(RunJob(Remove("")), 0);
    EXPECT_EQ(test::CommandOf(m_server.Host().Received().back()), "remove_image");
}

// A picture of the user's never travels in the clear.
TEST_F(PictureUploadTest, WithoutTheDispatchAccountsKeyNothingIsSentAndTheCodeIsSeven) {
    m_dispatch->SetPublicKey(nullptr);
    // An upload without an id ends with 7 too; the log lines checked below tell the two causes
    // apart.
    EXPECT_EQ(RunJob(Upload(false)), 7);
    // The second way to lack a key: no account at all, where the upload above had an account
    // without one.
    m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>());
    EXPECT_EQ(RunJob(Remove(m_server.Address())), 7);
    EXPECT_TRUE(m_server.Host().Received().empty());
    EXPECT_EQ(Logged(L"NetworkPictureUpload: no key of the dispatch account to encipher the request"), 1u);
    EXPECT_EQ(Logged(L"NetworkPictureRemove: no key of the dispatch account to encipher the request"), 1u);
}

}  // namespace
