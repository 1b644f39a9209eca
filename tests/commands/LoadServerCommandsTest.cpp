/*
 * Posts two load-server requests, the one for a channel's administrators and the one that
 * subscribes to or leaves a channel, and checks their bodies, result codes and log lines. A test
 * scripts the answer of a login server to a command, builds a job from arguments with an address,
 * waits until it has ended and reads both the job's code and what the servers received. Some tests
 * post one request, others a load-server poster, which goes on to the next server after some codes
 * and stops after others. Received requests pile up during a test, so tables compare counts with
 * one taken before the post.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkChannelGetAdmins.h"
#include "commands/CNetworkChannelUpdateMyChannels.h"
#include "contacts/CChannelAdmins.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CRsa.h"
#include "tests/commands/LoadServerTest.h"
#include "tests/support/RefusingPort.h"

namespace {

using test::LocalLoginServer;
using test::ServiceMessage;
using Admins = CNetworkChannelGetAdmins;
using UpdateMyChannels = CNetworkChannelUpdateMyChannels;

// The same text scripts a server's answer and later picks the matching requests out of what it
// received, so both uses have to go through one constant.
constexpr const char* kAdmins = "channel_admin_details";
constexpr const char* kSubscribe = "channel_subscribe";
constexpr const char* kUnsubscribe = "channel_unsubscribe";

class LoadServerCommandsTest : public test::LoadServerTest {
protected:
    // An empty location will do where only the body is read, since such a job is never posted.
    CNetworkLSCommandArg AdminsArgs(const CNetworkLocation& server) {
        CNetworkLSCommandArg args(&m_client, m_news);
        args.SetAddress(server);
        return args;
    }
    // The channel goes in by its name, not as an object as in AdminsArgs, so a test that holds a
    // channel converts its wide name to UTF-8 first.
    CNetworkLSCommandArg2 UpdateArgs(const std::string& name, bool subscribe, const CNetworkLocation& server) {
        CNetworkLSCommandArg2 args(&m_client, name, subscribe);
        args.SetAddress(server);
        return args;
    }

    // The name holds a quote and a slash, the two characters that the bodies must carry escaped,
    // as \" and \/.
    std::shared_ptr<BUDDY_::CChannel> m_quoted = m_list->NewChannel(L"a\"b/c");
};

// The bodies are compared as plain text and not as parsed JSON, so a changed order of members, an
// added space or an unescaped slash fails the test.
TEST_F(LoadServerCommandsTest, EveryBodyIsWrittenMemberByMemberInItsOrder) {
    CNetworkLSCommandArg quoted(&m_client, m_quoted);
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {Admins(AdminsArgs({}), nullptr).GetBody(),
         R"({"command":"channel_admin_details","name":"news","admin":true})"},
        {Admins(quoted, nullptr).GetBody(), R"({"command":"channel_admin_details","name":"a\"b\/c","admin":true})"},
        {UpdateMyChannels(UpdateArgs("news", true, {}), nullptr).GetBody(),
         R"({"command":"channel_subscribe","name":"news"})"},
        {UpdateMyChannels(UpdateArgs("a\"b/c", false, {}), nullptr).GetBody(),
         R"({"command":"channel_unsubscribe","name":"a\"b\/c"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.body, c.expected);
    }
}

// Without TLS the request is enciphered for the login server's key, whose index travels as "ki" (none for index 0);
// the server opens it with its own key.
TEST_F(LoadServerCommandsTest, OnAPlainConnectionTheAdministratorsRequestIsEncipheredForTheLoginServersKey) {
    // An empty object is enough for code 0: it carries no error text, and neither an owner nor
    // administrators are required.
    m_login.first.AnswerCommand(kAdmins, Answer::Reply, "{}");
    for (const int index : {2, 0}) {
        SCOPED_TRACE(index);
        // Only the index handed out beside the key changes from pass to pass. Index 2 must show up
        // in the request, index 0 must leave no trace.
        m_client.SetOut("GetLoginServerKey", index);
        auto job = std::make_shared<Admins>(AdminsArgs(m_login.first.Location()), Record());
        Post(job);
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        EXPECT_EQ(job->GetResult(), 0);
        // The last request is the one of this pass, as that of the pass before is still in the
        // list.
        const ServiceMessage request = Received(m_login.first, kAdmins).back();
        EXPECT_TRUE(request.enciphered);
        EXPECT_TRUE(request.opened);
        EXPECT_EQ(request.body, job->GetBody());
        EXPECT_EQ(request.bytes.find("\nki:2\n") != std::string::npos, index == 2);
        // For index 2 the first "ki:" line must stand where "ki:2" was found, so no other index
        // comes before it. For index 0 the search must find nothing at all.
        EXPECT_EQ(request.bytes.find("\nki:"), index == 2 ? request.bytes.find("\nki:2\n") : std::string::npos);
        EXPECT_EQ(request.userName, "alice");
    }
}

// A missing key ends the job before anything goes out. The server is scripted to answer all the
// same, so the empty list of requests shows that the job held back and not that the server was
// mute.
TEST_F(LoadServerCommandsTest, WithoutALoginServerKeyTheAdministratorsRequestEndsWithSevenAndSendsNothing) {
    m_login.first.AnswerCommand(kAdmins, Answer::Reply, "{}");
    // There are two ways to have no key: no object at all, and an object into which no key was
    // loaded. Both must give 7.
    for (const auto& key : {std::shared_ptr<Crypt::CRsa>(), std::make_shared<Crypt::CRsa>()}) {
        m_client.SetResult("GetLoginServerKey", key);
        auto job = std::make_shared<Admins>(AdminsArgs(m_login.first.Location()), Record());
        Post(job);
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        EXPECT_EQ(job->GetResult(), 7);
    }
    // One line for each of the two keys tried.
    EXPECT_EQ(Logged(L"NetworkChannelGetAdmins: no login server key to encipher the request"), 2u);
    EXPECT_TRUE(Received(m_login.first, kAdmins).empty());
}

// The code and the channel's data are checked together. A numeric "error" is no error text, so
// {"error":7,"owner":"hal"} gives 0, sets the owner and, having no "admin" member, empties the
// administrators. The text "no permission" gives 25 only in exactly this spelling; "No Permission"
// falls to 1 like other errors. With any code but 0 the owner and the administrators stay as they
// were, even if the reply names new ones.
TEST_F(LoadServerCommandsTest, TheAdministratorsReplyIsReadOnlyWhenItCarriesNoErrorText) {
    const auto admins = m_news->MakeAdmins();
    // A silentMs of 0 marks a case that ends without a wait; any other value is the silence the
    // job has to sit out.
    const struct {
        Answer answer;
        std::string reply;
        int code;
        std::wstring owner;
        std::vector<std::wstring> administrators;
        std::uint64_t silentMs = 0;
    } cases[] = {
        {Answer::Reply, R"({"error":"","owner":"carol","admin":["dave"]})", 0, L"carol", {L"dave"}},
        {Answer::Reply, R"({"owner":"erin","admin":["frank","gina"]})", 0, L"erin", {L"frank", L"gina"}},
        {Answer::Reply, R"({"error":7,"owner":"hal"})", 0, L"hal", {}},
        {Answer::Reply, R"({"admin":["ivy"]})", 0, L"before", {L"ivy"}},
        {Answer::Reply, R"({"error":"no permission","owner":"x","admin":["y"]})", 25, L"before", {L"old"}},
        {Answer::Reply, R"({"error":"No Permission"})", 1, L"before", {L"old"}},
        {Answer::Reply, R"({"error":"not found","owner":"x"})", 1, L"before", {L"old"}},
        {Answer::Reply, "this is no JSON", 1, L"before", {L"old"}},
        {Answer::Reply, R"(["owner"])", 1, L"before", {L"old"}},
        {Answer::Refuse, "", 1, L"before", {L"old"}},
        // Bytes that are no envelope are passed over while the reply phase lasts.
        {Answer::Garbage, "", 1, L"before", {L"old"}, 10001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each case starts from the owner "before" and the administrator "old", so finding these
        // again means that the reply left them alone. The reply {"admin":["ivy"]} shows both
        // effects: the owner stays "before" while "old" gives way to "ivy".
        m_news->SetOwnerName(L"before");
        admins->ReadJson(Json::Value(Json::objectValue));
        Json::Value old;
        old["admin"].append("old");
        admins->ReadJson(old);
        m_login.first.AnswerCommand(kAdmins, c.answer, c.reply);
        auto job = std::make_shared<Admins>(AdminsArgs(m_login.first.Location()), Record());
        // A job that waits for a reply needs Outwait, which lets the silence pass once the server
        // has the request; the others end under Run.
        EXPECT_EQ(c.silentMs == 0 ? Run(job) : Outwait(job, m_login.first, kAdmins, c.silentMs), c.code);
        EXPECT_EQ(m_news->GetOwnerUser(), c.owner);
        EXPECT_EQ(admins->GetAdministrators(), c.administrators);
    }
}

// The list's current address is the server that answered last; the address the poster chose is not used.
TEST_F(LoadServerCommandsTest, TheAdministratorsRequestGoesToTheListsCurrentAddress) {
    // The two servers name different owners, so the owner found afterwards tells which of them was
    // asked.
    m_login.first.AnswerCommand(kAdmins, Answer::Reply, R"({"owner":"carol"})");
    m_login.second.AnswerCommand(kAdmins, Answer::Reply, R"({"owner":"dave"})");
    auto job = std::make_shared<Admins>(AdminsArgs(m_login.second.Location()), Record());
    Post(job);
    ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
    EXPECT_EQ(job->GetResult(), 0);
    EXPECT_EQ(m_news->GetOwnerUser(), L"carol");
    EXPECT_EQ(Received(m_login.first, kAdmins).size(), 1u);
    EXPECT_TRUE(Received(m_login.second, kAdmins).empty());

    // An empty list has no current address.
    m_client.SetResult("GetServers", std::make_shared<CServers>(m_client.GetLog(), R"({"network":"talvik"})"));
    // The address given here belongs to a server that would answer, yet the job ends with 1: the
    // arguments' address is no fallback for a list without servers.
    auto none = std::make_shared<Admins>(AdminsArgs(m_login.first.Location()), Record());
    Post(none);
    ASSERT_TRUE(WaitForLink([&] { return none->IsDone(); }));
    EXPECT_EQ(none->GetResult(), 1);
    EXPECT_EQ(Logged(L"NetworkChannelGetAdmins failure: 'Cannot connect', 'UnknownServerError'"), 1u);
}

// Only a status text of success counts: "ok" and "success" give 0, even beside an error, while an
// empty, numeric or absent status gives 1. Code 7 stands for a server that was reached but sent no
// usable envelope, 8 for one that could not be connected to. The administrators' request uses 7
// differently, for a missing key.
TEST_F(LoadServerCommandsTest, TheUpdateOfTheUsersChannelsFinishesByTheReplysStatusText) {
    const struct {
        Answer answer;
        std::string reply;
        int code;
        std::uint64_t silentMs = 0;
    } cases[] = {
        {Answer::Reply, R"({"status":"ok"})", 0},
        {Answer::Reply, R"({"status":"success","error":"x"})", 0},
        {Answer::Reply, R"({"status":""})", 1},
        {Answer::Reply, R"({"status":1})", 1},
        {Answer::Reply, R"({"error":"no permission"})", 1},
        {Answer::Reply, "this is no JSON", 1},
        {Answer::Refuse, "", 7},
        // Bytes that are no envelope are passed over while the reply is awaited.
        {Answer::Garbage, "", 7, 20001},
        {Answer::Silence, "", 7, 20001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        m_login.first.AnswerCommand(kUnsubscribe, c.answer, c.reply);
        // The start is taken before the job exists, so the time measured covers the whole wait.
        const std::uint64_t start = Now();
        auto job = std::make_shared<UpdateMyChannels>(UpdateArgs("news", false, m_login.first.Location()), Record());
        EXPECT_EQ(c.silentMs == 0 ? Run(job) : Outwait(job, m_login.first, kUnsubscribe, c.silentMs), c.code);
        // The silent server is the case whose duration is checked: the job must not give up before
        // 20000 ms have passed.
        if (c.answer == Answer::Silence) {
            EXPECT_GT(Took(start), 20000u);
        }
        // The request must have arrived in every case, failed ones included, and in the clear,
        // unlike the administrators' request.
        const ServiceMessage request = Received(m_login.first, kUnsubscribe).back();
        EXPECT_FALSE(request.enciphered);
        EXPECT_EQ(request.body, R"({"command":"channel_unsubscribe","name":"news"})");
    }
    // A server that cannot be reached.
    test::RefusingPort refusing;
    // The port refuses connections for as long as the object lives, so it has to outlast the job.
    CNetworkLocation unreachable = test::TcpLocationOf(refusing.Address(), 0);
    EXPECT_EQ(Run(std::make_shared<UpdateMyChannels>(UpdateArgs("news", false, unreachable), Record())), 8);
}

// Code 1 ends the poster and code 7 sends it on. A refusing or silent first server gives 1, so the
// second, though ready to answer "dave", is never asked.
TEST_F(LoadServerCommandsTest, ThePosterOfTheAdministratorsRequestStopsAtTheFirstServerUnlessItHasNoKey) {
    m_login.second.AnswerCommand(kAdmins, Answer::Reply, R"({"owner":"dave"})");
    const struct {
        const char* name;
        Answer answer;
        std::uint64_t silentMs;
    } cases[] = {{"refusing", Answer::Refuse, 0}, {"silent", Answer::Silence, 10001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_login.first.AnswerCommand(kAdmins, c.answer);
        // The first server keeps the request of the case before, so one more than this count is
        // expected, not one in all.
        const std::size_t before = Received(m_login.first, kAdmins).size();
        const auto poster = commands::MakeLoadServerPoster<Admins>(CNetworkLSCommandArg(&m_client, m_news), Record());
        EXPECT_EQ(c.silentMs == 0 ? Run(poster) : Outwait(poster, m_login.first, kAdmins, c.silentMs), 1);
        EXPECT_EQ(Received(m_login.first, kAdmins).size(), before + 1);
        EXPECT_TRUE(Received(m_login.second, kAdmins).empty());
    }
    // Without the login server's key every server is tried once, in vain.
    m_client.SetResult("GetLoginServerKey", std::shared_ptr<Crypt::CRsa>());
    // The missing key gives 7 at both servers, so both are logged as failed and the poster ends
    // with 7.
    EXPECT_EQ(Run(commands::MakeLoadServerPoster<Admins>(CNetworkLSCommandArg(&m_client, m_news), Record())), 7);
    EXPECT_EQ(Logged(L"ls " + AddressOf(m_login.first) + L" result FAILED"), 1u);
    EXPECT_EQ(Logged(L"ls " + AddressOf(m_login.second) + L" result FAILED"), 1u);
    // The owner is still empty, as the second server's "dave" was never fetched.
    EXPECT_EQ(m_news->GetOwnerUser(), L"");
}

// Silence gives this request code 7, after which the poster moves on, so its own code is the 0 of
// the second server. The administrators' poster stops in the same situation, because silence gives
// that request 1.
TEST_F(LoadServerCommandsTest, ThePosterOfTheChannelUpdateSkipsASilentServerForTheNext) {
    m_login.first.AnswerCommand(kSubscribe, Answer::Silence);
    m_login.second.AnswerCommand(kSubscribe, Answer::Reply, R"({"status":"ok"})");
    const std::uint64_t start = Now();
    // The wait is tied to the first server, as the silence begins once that one has the request;
    // the second answers within the same call.
    EXPECT_EQ(Outwait(commands::MakeLoadServerPoster<UpdateMyChannels>(CNetworkLSCommandArg2(&m_client, "quiet", true),
                                                                       Record()),
                      m_login.first, kSubscribe, 20001),
              0);
    EXPECT_GT(Took(start), 20000u);
    EXPECT_EQ(Received(m_login.first, kSubscribe).size(), 1u);
    EXPECT_EQ(Received(m_login.second, kSubscribe).size(), 1u);
    EXPECT_EQ(Logged(L"ls " + AddressOf(m_login.first) + L" result FAILED"), 1u);
    // The server that answered is the list's current address now.
    EXPECT_EQ(m_login.servers->GetLoadServerManager()->GetCurrentAddress(), WideToUtf8(AddressOf(m_login.second)));
}

// Code 8 sends the poster on as well. With three servers it makes three attempts, then ends with
// the 8 instead of starting over at the first.
TEST_F(LoadServerCommandsTest, ThePosterTriesEveryUnreachableServerOnceAndEndsWithEight) {
    test::RefusingPort first;
    test::RefusingPort second;
    test::RefusingPort third;
    UseServers({test::TcpLocationOf(first.Address(), 0), test::TcpLocationOf(second.Address(), 0),
                test::TcpLocationOf(third.Address(), 0)});
    EXPECT_EQ(Run(commands::MakeLoadServerPoster<UpdateMyChannels>(CNetworkLSCommandArg2(&m_client, "quiet", true),
                                                                   Record())),
              8);
    // The text is only the beginning of the log line, so it matches whichever address follows and
    // counts the attempts at all three servers.
    EXPECT_EQ(Logged(L"Cannot connect to ls "), 3u);
    for (const auto* port : {&first, &second, &third}) {
        EXPECT_EQ(Logged(L"ls " + Utf8ToWide(FormatAddress(port->Address(), 0, false, true)) + L" result FAILED"), 1u);
    }
}

// Adding a channel that the contact list holds needs the supernode alone; one that it does not hold leaves the
// trending channels and its trend subscription before the load server is asked.
TEST_F(LoadServerCommandsTest, AddingAChannelTheListHoldsGoesToTheSupernodeAlone) {
    StartSession();
    // Both commands are answered with success, so the cases differ only in which requests are
    // sent, not in their code.
    m_login.first.AnswerCommand(kSubscribe, Answer::Reply, R"({"status":"ok"})");
    m_login.first.AnswerCommand(kUnsubscribe, Answer::Reply, R"({"status":"ok"})");
    auto trend = m_list->NewChannel(L"trend");
    // The channel is known as a trend but is not in the contact list, which puts it on the path
    // that leaves the trend first.
    trend->SetInList(false);
    m_list->AddTrend(trend);
    // The rows give the requests expected of each side. A listed channel that is online needs
    // none, and a listed one that is offline needs one "subscribe" at the supernode. A removal
    // while offline needs one load-server request, and a trending channel that is online needs one
    // of each, "part_unsubscribe" and the load server's. Where no supernode command is expected,
    // the connected flag is not checked.
    const struct {
        const char* name;
        std::shared_ptr<BUDDY_::CChannel> channel;
        bool subscribe;
        int status;
        std::size_t loadServerRequests;
        const char* supernodeCommand;
        bool connected;
    } cases[] = {
        {"listed and online", m_news, true, BUDDY_::kStatusOnline, 0, nullptr, false},
        {"listed and offline", m_news, true, BUDDY_::kStatusOffline, 0, "subscribe", true},
        {"removed while offline", m_news, false, BUDDY_::kStatusOffline, 1, nullptr, false},
        {"trending and online", trend, true, BUDDY_::kStatusOnline, 1, "part_unsubscribe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts as the opposite of the expected value, so the check further down can
        // pass only if the job changed it.
        c.channel->SetConnected(!c.connected);
        c.channel->SetStatusInfo(CStatusRecord{L"", c.status});
        // Both commands are added up before and after the job, so an unexpected request of the
        // other kind is noticed too.
        const std::size_t loadServer =
            Received(m_login.first, kSubscribe).size() + Received(m_login.first, kUnsubscribe).size();
        const std::size_t supernode = Requests("subscribe").size() + Requests("part_unsubscribe").size();
        auto job = std::make_shared<UpdateMyChannels>(
            UpdateArgs(WideToUtf8(c.channel->GetName()), c.subscribe, m_login.first.Location()), Record());
        Post(job);
        ASSERT_TRUE(WaitForLink([&] { return job->IsDone(); }));
        EXPECT_EQ(job->GetResult(), 0);
        EXPECT_EQ(
            Received(m_login.first, kSubscribe).size() + Received(m_login.first, kUnsubscribe).size() - loadServer,
            c.loadServerRequests);
        const std::size_t supernodeRequests = Requests("subscribe").size() + Requests("part_unsubscribe").size();
        // This stops the test when the count is off, as the lines below read the last supernode
        // request.
        ASSERT_EQ(supernodeRequests - supernode, c.supernodeCommand ? 1u : 0u);
        if (c.supernodeCommand) {
            const ServiceMessage request = Requests(c.supernodeCommand).back();
            EXPECT_EQ(test::BodyOf(request)["channels"][0].asString(), WideToUtf8(c.channel->GetName()));
            EXPECT_EQ(c.channel->IsConnected(), c.connected);
        }
    }
    // The trending channel left the trending channels.
    EXPECT_EQ(m_list->FindMultiUserItem(L"trend"), nullptr);
}

// A supernode request over a TCP connection of its own has no deadline while the supernode stays silent: stepped in
// place, it would hold the runner's thread for ever.
TEST_F(LoadServerCommandsTest, ASilentInPlaceSubscriptionIsCancelledAfterFiftySeconds) {
    // The supernode is reached over a TCP connection of its own, the one case in which the request
    // has no deadline to end it.
    UseTcpSupernode();
    test::SubscriptionCommands::Answer silence;
    silence.reply = test::SubscriptionCommands::Reply::Silence;
    m_subscriptions.SetAnswer("subscribe", silence);
    // An offline channel that the list holds is what makes the job subscribe at the supernode.
    m_news->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOffline});
    const std::uint64_t start = Now();
    Post(std::make_shared<UpdateMyChannels>(UpdateArgs("news", true, m_login.first.Location()), Record()));
    // The wait starts once the supernode has the request and runs one millisecond past the limit
    // of 50000.
    ASSERT_TRUE(OutwaitSilence([&] { return !Requests("subscribe").empty(); }, 50001));
    // The cancelled subscription does not fail the job: it reports 0, sends no second "subscribe"
    // and does not turn to the load server instead.
    EXPECT_EQ(Completions().back().code, 0);
    EXPECT_GT(Took(start), 50000u);
    EXPECT_EQ(Requests("subscribe").size(), 1u);
    EXPECT_EQ(Logged(L"Supernode request for channel news cancelled after 50000 ms"), 1u);
    EXPECT_TRUE(Received(m_login.first, kSubscribe).empty());
}

}  // namespace
