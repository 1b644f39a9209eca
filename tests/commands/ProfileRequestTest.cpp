/*
 * Runs profile requests against a profiles service played locally, and checks the request's body
 * and protection, how returned profiles reach contacts and channels, the codes of failed replies
 * and the handling of picture addresses. The fixture points the client's servers at the local
 * host; Get builds a job, and RunGet also posts it and waits for its end. A test scripts the reply
 * before RunGet, then reads the contacts, the client's recorded calls and the log. Picture
 * downloads run on a separate serial runner, so their outcome has to be awaited on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkProfileAcquireData.h"
#include "commands/CNetworkProfileGet.h"
#include "contacts/CImageCache.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/PathText.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/ServiceHostSettings.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TempFolder.h"

namespace {

using Answer = test::LocalLoginServer::CommandAnswer;
using test::ServiceMessage;

constexpr const char* kGetMetadata = "get_metadata";

// Profile requests at a profiles service the local service plays on a host of its own; picture downloads go to a
// serial runner of their own, and the pictures to a cache in a folder of the test's.
class ProfileRequestTest : public test::CommandTest {
protected:
    ProfileRequestTest() {
        UseProfilesAt(FormatAddress(m_profiles.TcpAddress(), 0, false, true));
        m_cache = std::make_shared<CImageCache>(foundation::PathToText(m_folder.Path()));
        m_client.SetResult("GetImageCache", m_cache);
        m_client.SetResult("GetSerialDispatcher", m_serial);
        // This default reply carries no profiles, so a test interested in the request alone still
        // ends with 0. Other tests replace it before they run a job.
        m_profiles.AnswerCommand(kGetMetadata, Answer::Reply, R"({"status":"success"})");
    }
    ~ProfileRequestTest() override {
        // Stopping needs cycles to go on until the runner is done, so it happens in the
        // destructor's body, while the client, the cache and the dispatcher still exist.
        m_serialRunner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done); });
    }

    // The servers' configuration, whose profiles address is `address`; no public page is searched on a failure.
    void UseProfilesAt(const std::string& address) {
        ServiceHostSettings hosts = net::DefaultServiceHostSettings();
        hosts.discovery.pages.clear();
        m_servers = std::make_shared<CServers>(m_client.GetLog(),
                                               R"({"network":"talvik","profiles":")" + address + R"("})", hosts);
        // Replaces the servers set earlier, so a test can redirect the requests it makes from here
        // on.
        m_client.SetResult("GetServers", m_servers);
    }

    // Builds the job without posting it, which lets a test read the body with no traffic.
    std::shared_ptr<CNetworkProfileGet> Get(const std::vector<std::shared_ptr<BUDDY_::CItem>>& items) {
        return std::make_shared<CNetworkProfileGet>(&m_client, items, commands::Services{}, Record());
    }
    int RunGet(const std::vector<std::shared_ptr<BUDDY_::CItem>>& items) {
        auto job = Get(items);
        Post(job);
        EXPECT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        return job->GetResult();
    }

    test::LocalLoginServer m_profiles{m_config};
    test::TempFolder m_folder;
    std::shared_ptr<CServers> m_servers;
    std::shared_ptr<CImageCache> m_cache;
    // Has to stay declared before m_serialRunner, which is constructed from it and is destroyed
    // first.
    std::shared_ptr<CNetworkSerialDispatcher> m_serial = std::make_shared<CNetworkSerialDispatcher>();
    test::RunnerOnExecutor m_serialRunner{m_serial};
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CBuddy> m_carol = m_list->NewBuddy(L"carol");
};

TEST_F(ProfileRequestTest, TheBodyListsTheContactsAndTheChannelsEachByName) {
    const auto quoted = m_list->NewBuddy(L"a\"b/c");
    const struct {
        std::vector<std::shared_ptr<BUDDY_::CItem>> items;
        std::string body;
    } cases[] = {
        {{m_carol, m_bob}, R"({"command":"get_metadata","users":["bob","carol"]})"},
        {{m_news}, R"({"command":"get_metadata","channels":["news"]})"},
        {{m_news, quoted}, R"({"command":"get_metadata","users":["a\"b\/c"],"channels":["news"]})"},
    };
    // The order of the items passed doesn't matter: bob precedes carol though carol is given
    // first, and users precede channels though the channel is given first. A group with no items
    // is left out of the body, and quotes and slashes in a name are escaped.
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.items)->GetBody(), c.body);
    }
}

// Off TLS the request is enciphered for the login server's key, whose index travels as "ki"; it is always deflated.
TEST_F(ProfileRequestTest, TheRequestGoesDeflatedAndEncipheredForTheLoginServersKey) {
    EXPECT_EQ(RunGet({m_bob}), 0);
    const ServiceMessage request = test::WithCommand(m_profiles.Host().Received(), kGetMetadata).back();
    EXPECT_TRUE(request.enciphered);
    EXPECT_TRUE(request.opened);
    EXPECT_TRUE(request.deflated);
    // The line breaks on both sides make this match the whole header line, so an index such as 20
    // would not pass for 2.
    EXPECT_NE(request.bytes.find("\nki:2\n"), std::string::npos);
    EXPECT_EQ(request.body, R"({"command":"get_metadata","users":["bob"]})");

    // Without the key nothing goes out.
    m_client.SetResult("GetLoginServerKey", std::shared_ptr<Crypt::CRsa>());
    EXPECT_EQ(RunGet({m_bob}), 7);
    // The one request counted is that of the first run; the second added none.
    EXPECT_EQ(test::WithCommand(m_profiles.Host().Received(), kGetMetadata).size(), 1u);
}

TEST_F(ProfileRequestTest, EachProfileReturnedReachesTheItemRequestedUnderItsName) {
    m_profiles.AnswerCommand(kGetMetadata, Answer::Reply,
                             R"({"status":"success","users":[{"user":"BOB","location":"Oslo"},7,{"user":"dave",)"
                             R"("location":"Rome"},{"location":"Nowhere"}],"channels":[{"channel":"news",)"
                             R"("location":"Paris"}]})");
    // Names match regardless of case, so "BOB" reaches bob. The number 7, dave, who was not
    // requested, and the entry without a name are passed over, and the job still ends with 0.
    EXPECT_EQ(RunGet({m_bob}), 0);
    EXPECT_EQ(m_bob->GetProfileTexts().location, L"Oslo");
    // Channels in a reply to a request for contacts alone are not read.
    EXPECT_EQ(m_news->GetProfileTexts().location, L"");
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("RefreshItemViews")), m_bob);

    EXPECT_EQ(RunGet({m_news}), 0);
    EXPECT_EQ(m_news->GetProfileTexts().location, L"Paris");
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("RefreshItemViews")), m_news);

    EXPECT_EQ(RunGet({m_bob, m_carol}), 0);
    // Null here, although the reply has a profile for bob alone: what counts is that two items
    // were requested, not how many came back.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("RefreshItemViews")), nullptr);
}

TEST_F(ProfileRequestTest, AFailedReplyFinishesWithItsCodeAndChangesNothing) {
    const struct {
        std::string reply;
        int code;
        // How many failure lines this reply adds to the log: one when it has a status other than
        // success, none when the status is missing or the reply can't be parsed.
        std::size_t lines;
    } cases[] = {
        {R"({"status":"Not Found","users":[{"user":"bob","location":"Oslo"}]})", 22, 1},
        {R"({"status":"refused"})", 1, 1},
        {R"({"users":[{"user":"bob","location":"Oslo"}]})", 1, 0},
        {"this is no JSON", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The log keeps growing through the loop, so each case compares against the count before
        // its own run: the second goes from 1 to 2, the third stays at 2.
        const std::size_t lines = Logged(L"ProfileGet failure: err msg ");
        m_profiles.AnswerCommand(kGetMetadata, Answer::Reply, c.reply);
        EXPECT_EQ(RunGet({m_bob}), c.code);
        EXPECT_EQ(Logged(L"ProfileGet failure: err msg ") - lines, c.lines);
        // The first and third replies do hold a location for bob; it must not be applied when the
        // reply as a whole fails.
        EXPECT_EQ(m_bob->GetProfileTexts().location, L"");
    }
}

TEST_F(ProfileRequestTest, AProfilesServiceThatCannotBeReachedIsFailedOver) {
    test::RefusingPort refusing;
    // Takes the place of the address set in the fixture's constructor, so the request meets a port
    // that refuses it.
    UseProfilesAt(FormatAddress(refusing.Address(), 0, false, true));
    EXPECT_EQ(RunGet({m_bob}), 1);
    EXPECT_EQ(Logged(L"Profile service failure"), 1u);
}

// A picture address comes from the owner's profile: only an https address of one of the service's hosts is fetched.
// An empty thumbnail key drops the picture the cache holds.
TEST_F(ProfileRequestTest, AThumbnailKeyIsFetchedOnlyFromTheServiceAndAnEmptyOneDropsTheCachedPicture) {
    const std::vector<std::uint8_t> picture{1, 2, 3};
    // Both start with a cached picture, so the checks below can tell a dropped picture from one
    // that was kept.
    m_cache->Put(m_bob->GetKey(), picture, 1);
    m_cache->Put(m_carol->GetKey(), picture, 1);
    m_profiles.AnswerCommand(
        kGetMetadata, Answer::Reply,
        R"({"status":"success","users":[{"user":"bob"},{"user":"carol","picture_thumb":"http://127.0.0.1/c.png"},)"
        R"({"user":"dave","picture_thumb":"https://elsewhere.example/d.png"}]})");
    const auto dave = m_list->NewBuddy(L"dave");
    EXPECT_EQ(RunGet({m_bob, m_carol, dave}), 0);
    // The profile job ends without waiting for the picture jobs on the serial runner. Two calls
    // are expected, for carol and dave; bob's entry has no thumbnail key, which counts as an empty
    // one and starts no download.
    ASSERT_TRUE(CycleUntil([&] { return m_client.Calls("DownloadPicture") == 2; }));
    EXPECT_EQ(m_cache->Get(m_bob->GetKey()), nullptr);
    // A refused address leaves the cached picture alone; it is not treated like an empty key.
    EXPECT_NE(m_cache->Get(m_carol->GetKey()), nullptr);
    const auto [result, job] = m_client.LastArgs<int, std::shared_ptr<CNetworkJob>>("DownloadPicture");
    EXPECT_EQ(result, 1);
    EXPECT_NE(std::dynamic_pointer_cast<CNetworkProfileAcquireData>(job), nullptr);
    EXPECT_EQ(Logged(L"Profile picture of carol not fetched: not an https address of the service's"), 1u);
    EXPECT_EQ(Logged(L"Profile picture of dave not fetched: not an https address of the service's"), 1u);
    // The host that carol's address names passes here over https, so the host alone is not what
    // had her picture refused.
    EXPECT_TRUE(CNetworkProfileAcquireData::IsAllowedAddress(&m_client, {}, L"https://127.0.0.1:8443/p.png"));
}

}  // namespace
