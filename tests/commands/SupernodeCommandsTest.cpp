/*
 * Checks the commands sent to a supernode from the body they write to the code they end with. Most
 * tests start a session, set the local service's answer, post a command and wait for its end, then
 * look at what the service received, what the client was called with and what was logged. The
 * answer has to be set before the command is posted. The timing and cancelling tests step a
 * command by hand or run the clock on, so that deadlines are met without real waiting.
 * Completions, log lines and client calls add up within a test, which is why many checks compare
 * with a count taken earlier.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkAddContact.h"
#include "commands/CNetworkChannelConnect.h"
#include "commands/CNetworkChannelDisconnect.h"
#include "commands/CNetworkGetChannelEmergencies.h"
#include "commands/CNetworkRemoveContact.h"
#include "foundation/NetworkAddressText.h"
#include "tests/commands/CommandTest.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

using test::Completion;
using test::ServiceMessage;

// What a body's wrapper adds to the name of an add-contact request: {"command":"add_contact","name":"..."}.
constexpr std::size_t kAddContactFrame = 35;

// Adds two channels to the shared fixture: one outside the user's list, and one whose name has to
// be escaped in JSON.
class SupernodeCommandsTest : public test::CommandTest {
protected:
    // Being in the list decides a member of the connect body: m_trend, which is not, gets
    // "read_only":true, while m_quoted does not. Both channels exist by now, as member
    // initializers run before this body.
    SupernodeCommandsTest() {
        m_trend->SetInList(false);
        m_quoted->SetInList(true);
    }

    // Sends an add-contact request for bob and waits for its end.
    Completion AddBob() {
        // Taken before posting, so that the wait below is for this command's end and not for an
        // earlier one's.
        const std::size_t before = Completions().size();
        Post(CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record()));
        EXPECT_TRUE(WaitForCompletions(before + 1));
        const auto completions = Completions();
        // The expectation above does not stop the helper when the wait fails. Without the size
        // check, back() would hand out an earlier command's completion, or be undefined on an
        // empty list.
        return completions.size() > before ? completions.back() : Completion{};
    }

    std::shared_ptr<BUDDY_::CChannel> m_trend = m_list->NewChannel(L"trend");
    std::shared_ptr<BUDDY_::CChannel> m_quoted = m_list->NewChannel(L"a\"b/c");
};

// The bodies are compared as text, so the order of members matters as well as their values. An
// empty hash or invitation leaves its member out instead of writing an empty text. Nothing is
// posted, so no session is needed.
TEST_F(SupernodeCommandsTest, EveryBodyIsWrittenMemberByMemberInItsOrder) {
    const struct {
        std::shared_ptr<CNetworkSubscribeBase2> command;
        std::string body;
    } cases[] = {
        {std::make_shared<CNetworkChannelConnect>(&m_client, *m_news, ""),
         R"({"command":"channel_connect","name":"news"})"},
        {std::make_shared<CNetworkChannelConnect>(&m_client, *m_news, "h1"),
         R"({"command":"channel_connect","name":"news","passhash":"h1"})"},
        {std::make_shared<CNetworkChannelConnect>(&m_client, *m_trend, ""),
         R"({"command":"channel_connect","name":"trend","read_only":true})"},
        {std::make_shared<CNetworkChannelConnect>(&m_client, *m_trend, "h1"),
         R"({"command":"channel_connect","name":"trend","passhash":"h1","read_only":true})"},
        {std::make_shared<CNetworkChannelDisconnect>(&m_client, *m_news),
         R"({"command":"channel_disconnect","name":"news"})"},
        {CNetworkAddContact::ForContact(&m_client, L"bob", L""), R"({"command":"add_contact","name":"bob"})"},
        {CNetworkAddContact::ForContact(&m_client, L"bob", L"hi there"),
         R"({"command":"add_contact","name":"bob","invite":"hi there"})"},
        {CNetworkAddContact::ForChannel(&m_client, L"news", ""),
         R"({"command":"add_contact","name":"news","channel":true})"},
        {CNetworkAddContact::ForChannel(&m_client, L"news", "h1"),
         R"({"command":"add_contact","name":"news","passhash":"h1","channel":true})"},
        {std::make_shared<CNetworkRemoveContact>(&m_client, false, L"bob"),
         R"({"command":"remove_contact","name":"bob"})"},
        {std::make_shared<CNetworkRemoveContact>(&m_client, true, L"news"),
         R"({"command":"remove_contact","name":"news","channel":true})"},
        {std::make_shared<CNetworkGetChannelEmergencies>(&m_client, L"news", nullptr),
         R"({"command":"get_emergencies","channel":"news"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.command->GetBody(), c.body);
    }
}

// Names and hashes are texts of the user's and the service's: a quote or a slash must not end the text or the body.
TEST_F(SupernodeCommandsTest, NamesAndHashesWithAQuoteOrASlashAreEscapedAndArriveAsTheyWere) {
    StartSession();
    const std::wstring name = L"a\"b/c";
    const std::string hash = R"(h"/\)";
    const struct {
        std::shared_ptr<CNetworkSubscribeBase2> command;
        // The member of the arrived body that is parsed again and compared with `expected`, the
        // text before escaping.
        const char* member;
        std::string expected;
        std::string body;
    } cases[] = {
        {std::make_shared<CNetworkChannelConnect>(&m_client, *m_quoted, hash), "passhash", hash,
         R"({"command":"channel_connect","name":"a\"b\/c","passhash":"h\"\/\\"})"},
        {std::make_shared<CNetworkChannelDisconnect>(&m_client, *m_quoted), "name", "a\"b/c",
         R"({"command":"channel_disconnect","name":"a\"b\/c"})"},
        {CNetworkAddContact::ForContact(&m_client, name, L"x\"/"), "invite", "x\"/",
         R"({"command":"add_contact","name":"a\"b\/c","invite":"x\"\/"})"},
        {CNetworkAddContact::ForChannel(&m_client, name, hash), "passhash", hash,
         R"({"command":"add_contact","name":"a\"b\/c","passhash":"h\"\/\\","channel":true})"},
        {std::make_shared<CNetworkRemoveContact>(&m_client, true, name), "name", "a\"b/c",
         R"({"command":"remove_contact","name":"a\"b\/c","channel":true})"},
        {std::make_shared<CNetworkGetChannelEmergencies>(&m_client, name, nullptr), "channel", "a\"b/c",
         R"({"command":"get_emergencies","channel":"a\"b\/c"})"},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(c.command->GetBody(), c.body);
        Post(c.command);
        ++sent;
        // Each command is finished before the next is posted, so the last body received belongs to
        // this case.
        ASSERT_TRUE(WaitForLink([&] { return c.command->IsDone(); }));
        EXPECT_EQ(c.command->GetResult(), 0);
        const std::vector<ServiceMessage> received = m_service.Received();
        std::vector<Json::Value> bodies;
        for (const ServiceMessage& message : received) {
            // The service may have received other messages too; only JSON ones that name a command
            // are compared.
            if (message.contentType == "json" && !test::CommandOf(message).empty()) {
                bodies.push_back(test::BodyOf(message));
            }
        }
        // One body per command so far: a lost or repeated one stops the test here, before back()
        // is used.
        ASSERT_EQ(bodies.size(), sent);
        EXPECT_EQ(bodies.back()[c.member].asString(), c.expected);
    }
}

// The status is matched without regard to letter case: "SUCCESS" gives 0 and "NOT FOUND" gives 22.
// A text that is not known, a status that is no text, a missing one and a reply that is no JSON
// object all give 1.
TEST_F(SupernodeCommandsTest, TheStatusTextOfTheReplyIsTheCode) {
    StartSession();
    const struct {
        std::string reply;
        int code;
        // Whether the reply's key is handed on. That takes a successful status: the "NOT FOUND"
        // case carries a key as well, and it is dropped.
        bool mediaKey;
        // One line for a status text other than success, and none when the reply holds no status
        // text at all, although the code is 1 then too.
        std::size_t profileDropLines;
    } cases[] = {
        {R"({"status":"success"})", 0, false, 0},
        {R"({"status":"SUCCESS","mkey":"a2V5"})", 0, true, 0},
        {R"({"status":"No Permission"})", 25, false, 1},
        {R"({"status":"NOT FOUND","mkey":"a2V5"})", 22, false, 1},
        {R"({"status":"Invalid Username"})", 4, false, 1},
        {R"({"status":"refused"})", 1, false, 1},
        {R"({"error":"not allowed"})", 1, false, 0},
        {R"({"status":7})", 1, false, 0},
        {R"({"mkey":"a2V5"})", 1, false, 0},
        {"this is no JSON", 1, false, 0},
        {R"(["success"])", 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The cases share one client and one log, so each is judged by what it adds to these
        // counts.
        const std::size_t keys = m_client.Calls("SetMediaKey");
        const std::size_t lines = Logged(L"ProfileDrop failure: err msg ");
        m_commands.SetReply("add_contact", c.reply);
        const Completion completion = AddBob();
        EXPECT_EQ(completion.code, c.code);
        EXPECT_EQ(m_client.Calls("SetMediaKey") - keys, c.mediaKey ? 1u : 0u);
        // The key reaches the controller before the callback runs.
        EXPECT_EQ(completion.mediaKeys - keys, c.mediaKey ? 1u : 0u);
        EXPECT_EQ(Logged(L"ProfileDrop failure: err msg ") - lines, c.profileDropLines);
    }
    // The key arrives as the text that stood in the reply.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::string>("SetMediaKey")), "a2V5");
    // The log keeps the status in the letter case of the reply.
    EXPECT_EQ(Logged(L"ProfileDrop failure: err msg NOT FOUND"), 1u);
}

// The media key enciphers the user's voice: a reply that the dispatch account's key does not vouch for hands none over.
TEST_F(SupernodeCommandsTest, AMediaKeyOfAReplyTheDispatchAccountDoesNotVouchForIsIgnored) {
    StartSession();
    // From here on replies are checked against bob's public key, which does not match the account
    // that answers.
    m_dispatch->SetPublicKey(test::PublicHalf(*m_config.KeyOf("bob")));
    m_commands.SetReply("add_contact", R"({"status":"success","mkey":"a2V5"})");
    // Only the key is withheld: the status of the same reply still counts, and the command
    // succeeds.
    EXPECT_EQ(AddBob().code, 0);
    EXPECT_EQ(m_client.Calls("SetMediaKey"), 0u);
    // The 38 bytes are the body's size: 35 of frame and 3 for "bob".
    EXPECT_EQ(Logged(L"Media key of a reply not from the dispatch account ignored, cmd 'add_contact (38 bytes)'"), 1u);
}

TEST_F(SupernodeCommandsTest, TheEmergenciesOfTheReplyStayWithTheJobAfterTheReplyIsGone) {
    StartSession();
    const struct {
        std::string reply;
        Json::Value::ArrayIndex count;
        bool null;
    } cases[] = {
        {R"({"status":"success","emergencies":[{"id":"e1"},{"id":"e2"}]})", 2, false},
        {R"({"status":"success"})", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_commands.SetReply("get_emergencies", c.reply);
        Json::Value seen;
        std::atomic<bool> invoked{false};
        // The job counts as done before its callback runs: the test waits for the callback, which tells it that
        // `seen` is written.
        struct Reader : IConsequence {
            // Holds references to the test's locals, so the callback must have run before they go
            // out of scope; the wait for `invoked` sees to that.
            Reader(Json::Value& seen, std::atomic<bool>& invoked) : seen(seen), invoked(invoked) {}
            void Invoke(const std::shared_ptr<CNetworkJob>& job, int) override {
                seen = std::dynamic_pointer_cast<CNetworkGetChannelEmergencies>(job)->GetEmergencies();
                // Set after `seen` is written, so that a test thread which reads true also sees
                // the finished value.
                invoked = true;
            }
            Json::Value& seen;
            std::atomic<bool>& invoked;
        };
        auto job = std::make_shared<CNetworkGetChannelEmergencies>(&m_client, L"news",
                                                                   std::make_unique<Reader>(seen, invoked));
        Post(job);
        ASSERT_TRUE(WaitForLink([&] { return invoked.load(); }));
        EXPECT_EQ(job->GetResult(), 0);
        // A reply without the member leaves a null value, not an empty array; both have size 0, so
        // the size alone would not tell them apart.
        EXPECT_EQ(seen.isNull(), c.null);
        // Read from the job itself, after the callback has returned its copy to the test.
        EXPECT_EQ(job->GetEmergencies().size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(job->GetEmergencies()[1]["id"].asString(), "e2");
        }
    }
}

// The same command is sent three times while the supernode and the pipe change between the sends.
// The message the service received shows the route: its connection number and whether it carries
// the link's ids.
TEST_F(SupernodeCommandsTest, ASupernodeCommandGoesThroughTheLinkUnlessATcpSupernodeHasNoPipe) {
    StartSession();
    const std::string command = "channel_disconnect";
    const auto send = [&] {
        auto job = std::make_shared<CNetworkChannelDisconnect>(&m_client, *m_news);
        Post(job);
        EXPECT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        EXPECT_EQ(job->GetResult(), 0);
        const auto requests = Requests(command);
        // An empty message when nothing arrived, so that the checks fail instead of reading from
        // an empty list.
        return requests.empty() ? ServiceMessage{} : requests.back();
    };
    // A UDP supernode: a datagram through the link, with the ids of the link's connection.
    const ServiceMessage datagram = send();
    // Connection 0 marks a message that came as a datagram.
    EXPECT_EQ(datagram.connection, 0);
    EXPECT_FALSE(datagram.cid.empty());
    EXPECT_FALSE(datagram.rid.empty());

    // A TCP supernode while the pipe is open: through the link, on the pipe.
    UseTcpSupernode();
    ConnectPipe();
    // Read before the command is sent, so that it is the pipe's number and not that of a
    // connection the command might open.
    const int pipe = m_service.Host().NewestConnection();
    const ServiceMessage onPipe = send();
    EXPECT_EQ(onPipe.connection, pipe);
    EXPECT_FALSE(onPipe.cid.empty());

    // The pipe gone: a TCP connection of the command's own, which names no connection id.
    m_link->SetPipe(nullptr, nullptr);
    ASSERT_FALSE(m_link->HasPipe());
    const ServiceMessage own = send();
    // Later connections have higher numbers, so a greater one is a new connection and not the old
    // pipe.
    EXPECT_GT(own.connection, pipe);
    EXPECT_TRUE(own.cid.empty());
    EXPECT_TRUE(own.rid.empty());
    // One request for each send: no command went out on two routes.
    EXPECT_EQ(Requests(command).size(), 3u);
}

TEST_F(SupernodeCommandsTest, BodiesOfTenTwentyFourBytesAndMoreArriveDeflated) {
    StartSession();
    for (const std::size_t size : {1023u, 1024u, 1025u}) {
        SCOPED_TRACE(size);
        // The name fills the body up to the wanted size: for 1024 bytes it is 1024 - 35 = 989
        // letters, each one byte in the body.
        auto job = CNetworkAddContact::ForContact(&m_client, std::wstring(size - kAddContactFrame, L'x'), L"");
        // The test lies on a one-byte border, so a change of the body's frame has to stop it here.
        ASSERT_EQ(job->GetBody().size(), size);
        Post(job);
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        const ServiceMessage request = Requests("add_contact").back();
        // The border itself belongs to the deflated side: 1023 goes out plain, 1024 and 1025
        // deflated.
        EXPECT_EQ(request.deflated, size >= 1024);
        EXPECT_EQ(request.body, job->GetBody());
    }
}

// Stepped here as the runner steps it, at fixed times on the clock: over a TCP connection of its own the request goes
// out in the step that connects, so the reply phase starts at the time of that step.
TEST_F(SupernodeCommandsTest, ASilentSupernodeEndsTheCommandWhenTheReplyPhasesTenSecondsHavePassed) {
    UseTcpSupernode();
    m_commands.StaySilent("add_contact");
    auto job = CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record());
    // Repeated steps carry the command through connecting until the service has the request; the
    // clock is not advanced here meanwhile.
    ASSERT_TRUE(test::Eventually([&] {
        job->Step();
        return !Requests("add_contact").empty();
    }));
    // Exactly 10000 ms is still in time; the phase ends only when more has passed, at 10001.
    m_clock->Advance(10000);
    job->Step();
    EXPECT_FALSE(job->IsDone());
    m_clock->Advance(1);
    job->Step();
    ASSERT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), 1);
    EXPECT_EQ(Logged(L"(NETWORK) NetworkSubscribeBase2 failure: 'timeout', 'Success'"), 1u);
    ASSERT_EQ(Completions().size(), 1u);
    EXPECT_EQ(Completions().front().code, 1);
}

TEST_F(SupernodeCommandsTest, AConnectThatNeverCompletesEndsTheCommandAtTwentySeconds) {
    // The listener's queue completes the TCP connect; the TLS handshake that follows is never answered.
    test::LoopbackListener silent;
    // With TLS allowed the command has to finish a handshake after the TCP connect, and that is
    // where it hangs.
    m_client.SetResult("IsTlsAllowed", true);
    m_client.SetResult("GetCurrentSupernode", test::TcpLocationOf(silent.Address(), 0));
    const std::uint64_t start = Now();
    Post(CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record()));
    ASSERT_TRUE(RunOutCompletions());
    const Completion completion = Completions().front();
    EXPECT_EQ(completion.code, 1);
    // The runner steps every 20 ms: the first step past the deadline ends it.
    EXPECT_GT(completion.tick - start, 20000u);
    // Leaves room for a few of the runner's steps after the deadline.
    EXPECT_LE(completion.tick - start, 20100u);
    EXPECT_EQ(Logged(L"(NETWORK) NetworkSubscribeBase2 failure: 'timeout', 'Success'"), 1u);
}

// Whichever phase the supernode leaves unanswered, the command ends with 1, and never later than 50000 ms after its
// first step (20000 ms to connect plus the command's 30000 ms).
TEST_F(SupernodeCommandsTest, NoSilentPhaseKeepsACommandPastFiftySeconds) {
    // The cases build on one another, as no arrangement is undone: the third only changes the
    // supernode and relies on the first for the silence of "add_contact".
    StartSession();
    test::LoopbackListener silent;
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"the reply, through the link", [&] { m_commands.StaySilent("add_contact"); }},
        {"the delivery, through the link", [&] { m_service.ConfirmDeliveries(false); }},
        {"the reply, on a connection of its own", [&] { UseTcpSupernode(); }},
        {"the TLS handshake",
         [&] {
             m_client.SetResult("IsTlsAllowed", true);
             m_client.SetResult("GetCurrentSupernode", test::TcpLocationOf(silent.Address(), 0));
         }},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::uint64_t start = Now();
        Post(CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record()));
        // Completions add up over the cases, so the number waited for grows by one each time.
        ASSERT_TRUE(RunOutCompletions(++count));
        EXPECT_EQ(Completions().back().code, 1);
        // The limit of 50000 ms plus one step of the runner, 20 ms.
        EXPECT_LE(Completions().back().tick - start, 50020u);
    }
}

TEST_F(SupernodeCommandsTest, ACommandCancelledOrReleasedUnfinishedReportsThirtySixOnce) {
    StartSession();
    m_commands.StaySilent("add_contact");
    auto cancelled = CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record());
    // Stepped by hand and without a runner, so the callback has run by the time Cancel or the
    // release returns, and the counts can be checked at once.
    cancelled->Step();
    cancelled->Cancel();
    // Neither a second cancel nor a later step may report again: the count below stays at 1.
    cancelled->Cancel();
    cancelled->Step();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_TRUE(cancelled->IsCancelled());
    ASSERT_EQ(Completions().size(), 1u);
    EXPECT_EQ(Completions().back().code, 36);

    auto released = CNetworkAddContact::ForContact(&m_client, L"bob", L"", Record());
    released->Step();
    // Drops the last reference to a command that is still waiting, and its end is reported on the
    // way out.
    released.reset();
    ASSERT_EQ(Completions().size(), 2u);
    EXPECT_EQ(Completions().back().code, 36);

    // A finished command released later reports nothing more.
    m_commands.SetReply("add_contact", R"({"status":"success"})");
    EXPECT_EQ(AddBob().code, 0);
    // The two unfinished commands and the finished one give one report each.
    EXPECT_EQ(Completions().size(), 3u);
}

// Without a callback the outcome can be read only from the job, which must still reach its end and
// keep the code of the status, here 22.
TEST_F(SupernodeCommandsTest, ACommandWithoutACallbackStillFinishes) {
    StartSession();
    m_commands.SetReply("remove_contact", R"({"status":"not found"})");
    auto job = std::make_shared<CNetworkRemoveContact>(&m_client, false, L"bob");
    Post(job);
    ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
    EXPECT_EQ(job->GetResult(), 22);
}

}  // namespace
