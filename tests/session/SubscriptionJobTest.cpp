/*
 * Drives the subscription jobs against a local service and checks the bodies they queue, the codes
 * they report and what they change in contacts, media key and connection. Make builds a job whose
 * callback stores its code in m_reported; Run and RunOut take the job to its end on a layer thread
 * and return that code. A test first sets the service's answer through m_commands, then runs the
 * job and reads the recorded requests and the client's log and calls. The second fixture points
 * the same client at a TCP location, where most reconnects are started without a callback and
 * their end shows in OnReconnectFinished.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "session/CNetworkCheckUser.h"
#include "session/CNetworkGetAllOfflineMessages.h"
#include "session/CNetworkReconnect.h"
#include "session/CNetworkResubscribe.h"
#include "session/CNetworkResubscribeChannels.h"
#include "session/CNetworkSetUdpMode.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"
#include "session/CNetworkUpdatePushUri.h"
#include "session/CNetworkUpdateSettings.h"
#include "session/CSnManager.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/SubscriptionCommands.h"

namespace {

using test::SubscriptionCommands;
using Reply = SubscriptionCommands::Reply;
using Items = std::vector<std::shared_ptr<BUDDY_::CItem>>;

// The client reports this value as its supported features, and the bodies carry it as "sf".
constexpr int kFeatures = 5;

// Records the code a job's completion callback reported.
class CodeRecorder : public IConsequence {
public:
    // The job owns the recorder while the fixture keeps reading the code, so both share the
    // number. It is atomic because the callback runs on a layer thread and the test reads it from
    // its own.
    explicit CodeRecorder(std::shared_ptr<std::atomic<int>> code) : m_code(std::move(code)) {}
    void Invoke(const std::shared_ptr<CNetworkJob>&, int code) override { m_code->store(code); }

private:
    std::shared_ptr<std::atomic<int>> m_code;
};

// The subscription family against the local supernode, which answers it in the name of the network's dispatch
// account and opens bodies enciphered for it; the client plays alice, whose dispatch account is known with its key,
// over a contact list holding the contact "bob" and the channels "news" (connected) and "quiet" (not connected).
class SubscriptionJobTest : public test::LinkTest {
protected:
    // The contacts already exist here, made by the member initializers below, but they join the
    // list only after the reset. The dispatch account stays out of the list, so it never adds a
    // name to a resubscription. It gets the public half of its key, while the service holds the
    // whole pair to open bodies.
    SubscriptionJobTest() {
        m_service.Host().SetBodyKey(m_login.config.KeyOf("dispatch"));
        m_list->Reset(true);
        m_dispatch->SetPublicKey(test::PublicHalf(*m_login.config.KeyOf("dispatch")));
        m_list->AddItem(m_bob);
        m_list->AddItem(m_news);
        m_list->AddItem(m_quiet);
        // A channel that is not connected is left out when a list of items is subscribed, yet it
        // can still be subscribed by itself.
        m_quiet->SetConnected(false);
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
        m_client.SetResult("GetSocketDispatcher", m_link);
        m_client.SetResult("GetSnManager", m_supernodes);
        m_client.SetResult("GetSettings", m_settings);
        m_client.SetResult("GetSupportedFeatures", kFeatures);
        m_client.SetResult("GetConnectionCookie", std::string(R"(co"ok)"));
        UseSupernode(m_service.UdpLocation());
    }

    // Sets the supernode in both places the jobs may look, the manager's list and the client's
    // result. The location is read back from the manager so that the two agree; front() relies on
    // the list holding the one just set.
    void UseSupernode(const CNetworkLocation& location) {
        m_supernodes->SetSupernodes({location});
        const CNetworkLocation current = m_supernodes->GetCurrentList().front();
        m_client.SetResult("GetCurrentSupernode", current);
    }
    // How the log names a request: its command and size.
    static std::wstring Named(const std::shared_ptr<CNetworkSubscribeBase>& job, const wchar_t* command) {
        // Takes the size from the front of the queue, so the job needs a body; the tests name only
        // jobs that have not run yet. A check_user for "secret-name" has a body of 49 characters
        // and gives "check_user (49 bytes)".
        return std::wstring(command) + L" (" + std::to_wstring(job->GetQueue().front().size()) + L" bytes)";
    }
    // Starts the link with UDP usable, as a signed-in session has it.
    void StartSession() {
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
    }

    // Puts the client first and the recorder last around the job's own arguments. Every job made
    // here reports into the same m_reported, so a later code overwrites an earlier one.
    template <class Job, class... Args>
    std::shared_ptr<Job> Make(Args&&... args) {
        return std::make_shared<Job>(&m_client, std::forward<Args>(args)...,
                                     std::make_unique<CodeRecorder>(m_reported));
    }
    // Runs the job to its end on a thread of the layer, the clock keeping pace with the service's real time; the code
    // its callback reported.
    int Run(const std::shared_ptr<CNetworkSubscribeBase>& job) {
        auto call = test::CallOnLayerThread([job] {
            CNetworkSubscribeBase::RunToCompletion(job);
            return true;
        });
        // The function returns a value, which rules out ASSERT_TRUE. When the wait fails, the code
        // returned is whatever was stored last.
        EXPECT_TRUE(WaitForLink([&] { return call.IsReady(); }));
        return m_reported->load();
    }
    // The same for a job that waits out a time-out: the clock runs ahead whenever the layer is idle.
    int RunOut(const std::shared_ptr<CNetworkSubscribeBase>& job) {
        auto call = test::CallOnLayerThread([job] {
            CNetworkSubscribeBase::RunToCompletion(job);
            return true;
        });
        EXPECT_TRUE(CycleUntil([&] { return call.IsReady(); }));
        return m_reported->load();
    }

    std::vector<test::ServiceMessage> Requests(const std::string& command) const {
        return test::WithCommand(m_service.Received(), command);
    }
    // Adds one entry for each SetMediaKey call in the journal, so comparing with a list of one key
    // also proves that there was a single call.
    std::vector<std::string> MediaKeys() const {
        std::vector<std::string> keys;
        for (const std::string& name : m_client.Journal()) {
            if (name == "SetMediaKey") {
                keys.push_back(std::get<0>(m_client.LastArgs<std::string>("SetMediaKey")));
            }
        }
        return keys;
    }
    // Whether any log line holds `text`.
    bool AnyLineHolds(const std::wstring& text) {
        for (const auto& entry : m_client.Log().Entries()) {
            if (entry.line.find(text) != std::wstring::npos) {
                return true;
            }
        }
        return false;
    }
    // Starts from a default answer, so a media key, a signer or a split wanted in the reply has to
    // be set on an Answer of the test's own.
    void Answer(const std::string& command, Reply reply) {
        SubscriptionCommands::Answer answer;
        answer.reply = reply;
        m_commands.SetAnswer(command, answer);
    }

    // The order of these members matters: m_commands is built from m_login's configuration, and
    // the contacts below are made by m_list.
    test::LoginServices m_login{m_client};
    SubscriptionCommands m_commands{m_service.Host(), m_login.config};
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CChannel> m_news = m_list->NewChannel(L"news");
    std::shared_ptr<BUDDY_::CChannel> m_quiet = m_list->NewChannel(L"quiet");
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch = m_list->NewBuddy(L"dispatch");
    std::shared_ptr<CSnManager> m_supernodes = std::make_shared<CSnManager>();
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // No test expects -1, so it shows that no callback has run. The codes expected are 0 for
    // success, 1 for a refused or failed request and 9 for one that could not be sent or read.
    std::shared_ptr<std::atomic<int>> m_reported = std::make_shared<std::atomic<int>>(-1);
};

TEST_F(SubscriptionJobTest, EachBodyIsWrittenMemberByMemberWithItsNamesEscaped) {
    m_client.SetResult("GetPushUri", std::string(R"(https://push.example/a"b)"));
    m_client.SetResult("GetPushTalkMessageUri", std::string("https://push.example/talk"));
    m_news->SetSecuredPassword("pw\\1");
    // Each pair of settings is added before the division by 1000, so parts below 1000 still count:
    // 20500 and 15500 give 36, where 20 and 15 would give 35.
    const std::string timeouts =
        std::to_string((m_settings->GetKeepAlive() + m_settings->GetKeepAlive2()) / 1000) + R"(,"udp_timeout":)" +
        std::to_string((m_settings->GetUdpKeepAlive() + m_settings->GetUdpKeepAlive2()) / 1000);
    // All jobs are built before the loop starts, so the addresses and the password must be set
    // above. A channel subscribed by itself with a password is written as a pair of name and
    // password, while the list form writes the name alone. An empty first argument to the
    // reconnect leaves "lcid" out instead of writing it empty.
    const struct {
        std::shared_ptr<CNetworkSubscribeBase> job;
        std::string body;
    } cases[] = {
        {Make<CNetworkSubscribe>(L"b\"ob", CNetworkSubscribe::kUsers),
         R"({"command":"subscribe","final_part":true,"sf":5,"users":["b\"ob"]})"},
        {Make<CNetworkSubscribe>(L"bob", CNetworkSubscribe::kAwaitingAuth),
         R"({"command":"subscribe","final_part":true,"sf":5,"awaiting_auth":["bob"]})"},
        {Make<CNetworkSubscribe>(L"bob", CNetworkSubscribe::kDecline),
         R"({"command":"subscribe","final_part":true,"sf":5,"decline":["bob"]})"},
        {Make<CNetworkSubscribe>(m_quiet), R"({"command":"subscribe","sf":5,"final_part":true,"channels":["quiet"]})"},
        {Make<CNetworkSubscribe>(m_news),
         R"({"command":"subscribe","sf":5,"final_part":true,"channels":[["news","pw\\1"]]})"},
        {Make<CNetworkSubscribe>(Items{m_bob, m_news, m_quiet}),
         R"({"command":"subscribe","sf":5,"final_part":true,"users":["bob"],"channels":["news"]})"},
        {Make<CNetworkUnsubscribe>(L"bob"), R"({"command":"part_unsubscribe","users":["bob"]})"},
        {Make<CNetworkUnsubscribe>(m_news), R"({"command":"part_unsubscribe","channels":["news"]})"},
        {Make<CNetworkUnsubscribe>(Items{m_news, m_bob}),
         R"({"command":"part_unsubscribe","final_part":true,"users":["bob"],"channels":["news"]})"},
        {Make<CNetworkReconnect>("lc1", false, false),
         R"({"command":"reconnect","lcid":"lc1","connection_cookie":"co\"ok"})"},
        {Make<CNetworkReconnect>("", false, false), R"({"command":"reconnect","connection_cookie":"co\"ok"})"},
        {Make<CNetworkGetAllOfflineMessages>(), R"({"command":"offline_get","channel_alerts":true})"},
        {Make<CNetworkUpdateSettings>(),
         R"({"command":"subscribe","timeout":)" + timeouts + R"(,"connection_cookie":"co\"ok","sf":5})"},
        {Make<CNetworkCheckUser>("b\\ob"), R"({"command":"check_user","username":"b\\ob"})"},
        {Make<CNetworkUpdatePushUri>(),
         R"({"command":"subscribe","sf":5,"wpns":"https:\/\/push.example\/a\"b","wpns_talk_msg":)"
         R"("https:\/\/push.example\/talk"})"},
        {Make<CNetworkSetUdpMode>(), R"({"command":"disable_udp"})"},
    };
    for (const auto& c : cases) {
        // The size is asserted, not just expected, because front() on an empty queue is undefined.
        ASSERT_EQ(c.job->GetQueue().size(), 1u) << c.body;
        EXPECT_EQ(c.job->GetQueue().front(), c.body);
    }
}

TEST_F(SubscriptionJobTest, FiveThousandContactsMakeTwoBodiesAndTheSecondGoesOnlyAfterTheFirstSucceeded) {
    StartSession();
    std::size_t names = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::wstring name = L"contact-number-" + std::to_wstring(10000 + i);
        // The 3 stands for two quotes and a comma. Starting at 10000 keeps every number at five
        // digits, so each name takes 20 + 3 characters and all of them 115000, more than one body
        // of 65536 and a little less than two.
        names += name.size() + 3;
        m_list->AddItem(m_list->NewBuddy(name));
    }
    ASSERT_GT(names, 65536u);
    Answer("subscribe", Reply::Held);
    const auto job = Make<CNetworkResubscribe>();
    ASSERT_EQ(job->GetQueue().size(), 2u);
    // The run returns only after the last reply, so it has to go on beside the test, which still
    // needs to release the first one.
    auto call = test::CallOnLayerThread([job] {
        CNetworkSubscribeBase::RunToCompletion(job);
        return true;
    });
    ASSERT_TRUE(WaitForLink([&] { return m_commands.IsHolding(); }));
    // The first stays unanswered for a while: nothing more goes out.
    AdvanceBy(5000);
    ASSERT_EQ(Requests("subscribe").size(), 1u);
    // Set before the release, because the second request follows the first reply at once and would
    // otherwise be held too.
    Answer("subscribe", Reply::Success);
    ASSERT_TRUE(m_commands.ReleaseHeld());
    ASSERT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    EXPECT_EQ(m_reported->load(), 0);
    const auto requests = Requests("subscribe");
    ASSERT_EQ(requests.size(), 2u);
    const Json::Value first = test::BodyOf(requests[0]);
    const Json::Value second = test::BodyOf(requests[1]);
    // Only the last body is marked final, which tells the two apart.
    EXPECT_FALSE(first.isMember("final_part"));
    EXPECT_TRUE(second["final_part"].asBool());
    // A body is closed only after it has grown past 65536, so the first one is longer than that
    // limit, not shorter.
    EXPECT_GE(requests[0].body.size(), 65537u);
    EXPECT_FALSE(first.isMember("channels"));
    // Bob, the 5000 and the connected channel; the channel goes last.
    EXPECT_EQ(first["users"].size() + second["users"].size(), 5001u);
    EXPECT_EQ(second["channels"].size(), 1u);
    EXPECT_EQ(second["channels"][0].asString(), "news");
    EXPECT_EQ(first["sf"].asInt(), kFeatures);
    EXPECT_EQ(second["sf"].asInt(), kFeatures);
}

TEST_F(SubscriptionJobTest, AResubscriptionShowsChannelsWithoutUsersOnlineConnecting) {
    auto busy = m_list->NewChannel(L"busy");
    m_list->AddItem(busy);
    busy->SetUsersOnline(3);
    // Building the job is enough: the channels change their status in the constructor, and this
    // job is never run.
    Make<CNetworkResubscribe>();
    EXPECT_EQ(m_news->GetStatusCode(), BUDDY_::kStatusConnecting);
    EXPECT_NE(busy->GetStatusCode(), BUDDY_::kStatusConnecting);
    EXPECT_NE(m_quiet->GetStatusCode(), BUDDY_::kStatusConnecting);
    // The resubscription of the whole list reports its change with a null contact, while the
    // subscription of one channel further down names that channel.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), nullptr);
    EXPECT_EQ(m_client.Calls("MarkChannelsChanged"), 1u);

    // Given its channels by name, this job shows even "busy" connecting, although it has users
    // online. "quiet" is still left out, because it is not connected.
    const auto channels = Make<CNetworkResubscribeChannels>(Items{busy, m_quiet, m_news});
    EXPECT_EQ(busy->GetStatusCode(), BUDDY_::kStatusConnecting);
    EXPECT_EQ(Logged(L"Resubscribing to busy; news"), 1u);
    EXPECT_EQ(channels->GetQueue().front(),
              R"({"command":"subscribe","sf":5,"final_part":true,"channels":["busy","news"]})");

    // Sets the status back, so the connecting state seen below can come only from the
    // subscription.
    m_quiet->SetStatusInfo(CStatusRecord{L"", 0});
    Make<CNetworkSubscribe>(m_quiet);
    EXPECT_EQ(m_quiet->GetStatusCode(), BUDDY_::kStatusConnecting);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), m_quiet);
    // One call for each of the three jobs built in this test.
    EXPECT_EQ(m_client.Calls("MarkChannelsChanged"), 3u);
}

TEST_F(SubscriptionJobTest, NothingToSubscribeFinishesWithSuccessAtOnce) {
    m_list->Reset(true);
    const auto job = Make<CNetworkResubscribe>();
    EXPECT_TRUE(job->GetQueue().empty());
    // With an empty queue a single step on the test's own thread ends the job. The link was not
    // even started, so nothing could have been sent.
    job->Step();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(m_reported->load(), 0);
    EXPECT_EQ(m_client.Calls("MarkChannelsChanged"), 0u);
    EXPECT_TRUE(m_service.Received().empty());
}

TEST_F(SubscriptionJobTest, OnlyAnExactSuccessAnswersARequest) {
    StartSession();
    // The job made here only lends its size. The jobs run below use the same user name, so their
    // log lines carry the same text.
    const std::wstring request = Named(Make<CNetworkCheckUser>("secret-name"), L"check_user");
    const struct {
        Reply reply;
        int code;
        std::wstring line;
    } cases[] = {
        {Reply::Success, 0, L""},
        {Reply::SuccessInCapitals, 1, L""},
        {Reply::Error, 1, L"Error 'not allowed' on cmd '" + request + L"'"},
        {Reply::NoStatus, 1, L"Resp (17 bytes) on cmd '" + request + L"'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reply));
        // The rows share one log and one request text, so each compares with the count before its
        // run: a success adds no line, the other rows add one each.
        const std::size_t refusals = Logged(L"set unknown error on cmd '" + request + L"'");
        Answer("check_user", c.reply);
        EXPECT_EQ(Run(Make<CNetworkCheckUser>("secret-name")), c.code);
        EXPECT_EQ(Logged(L"set unknown error on cmd '" + request + L"'"), refusals + (c.code == 0 ? 0 : 1));
        if (!c.line.empty()) {
            EXPECT_EQ(Logged(c.line), 1u);
        }
    }
    // The request's body never reaches the log.
    EXPECT_FALSE(AnyLineHolds(L"secret-name"));
}

TEST_F(SubscriptionJobTest, AMediaKeyIsTakenOnlyFromAReplyOfTheDispatchAccount) {
    StartSession();
    const auto other = test::SharedKeyPair(1024);
    // The optional separates two cases: nullopt leaves the reply's signer as the service has it,
    // while an empty pointer replaces it with no key at all.
    const struct {
        std::optional<std::shared_ptr<Crypt::CRsa>> signer;
        bool taken;
    } cases[] = {{std::nullopt, true}, {other, false}, {std::shared_ptr<Crypt::CRsa>(), false}};
    // Every reply carries another key, key1 to key3, so the one that arrives tells which row it
    // came from.
    int number = 0;
    for (const auto& c : cases) {
        SubscriptionCommands::Answer answer;
        answer.mkey = "key";
        *answer.mkey += std::to_string(++number);
        answer.signer = c.signer;
        m_commands.SetAnswer("offline_get", answer);
        // Unchecked or not, the reply's status answers the request.
        EXPECT_EQ(Run(Make<CNetworkGetAllOfflineMessages>()), 0);
    }
    EXPECT_EQ(MediaKeys(), std::vector<std::string>{"key1"});
    EXPECT_EQ(Logged(L"Media key of a reply not from the dispatch account ignored, cmd '" +
                     Named(Make<CNetworkGetAllOfflineMessages>(), L"offline_get") + L"'"),
              2u);
}

TEST_F(SubscriptionJobTest, WithoutACurrentSupernodeARequestEndsWithNine) {
    StartSession();
    m_client.SetResult("GetCurrentSupernode", CNetworkLocation());
    // A plain request and a reconnect both end with 9 but log different lines, because the
    // reconnect needs a connection of its own.
    EXPECT_EQ(Run(Make<CNetworkSetUdpMode>()), 9);
    EXPECT_EQ(Logged(L"(CONNECTION) Unable to send sn command: address unknown"), 1u);
    *m_reported = -1;
    // The code was set back to -1 just before, otherwise the 9 of the first job would pass for
    // this one.
    EXPECT_EQ(Run(Make<CNetworkReconnect>("", false, false)), 9);
    EXPECT_EQ(Logged(L"(CONNECTION) Unable to create new sn connection: address unknown"), 1u);
    EXPECT_TRUE(Requests("disable_udp").empty());
    EXPECT_TRUE(Requests("reconnect").empty());
}

TEST_F(SubscriptionJobTest, AnUnansweredRequestFailsItsReadAndEndsWithNine) {
    StartSession();
    Answer("disable_udp", Reply::Silence);
    const auto job = Make<CNetworkSetUdpMode>();
    const std::wstring request = Named(job, L"disable_udp");
    // Nothing comes back, so the job ends only when the clock passes its time-out; RunOut moves it
    // there without real waiting.
    EXPECT_EQ(RunOut(job), 9);
    // The request went out once: a failed read ends the job without sending again.
    EXPECT_EQ(Requests("disable_udp").size(), 1u);
    EXPECT_EQ(Logged(L"Read failed, cmd '" + request + L"'"), 1u);
}

TEST_F(SubscriptionJobTest, AChannelPasswordTravelsOnlyEncipheredForTheDispatchAccount) {
    StartSession();
    m_news->SetSecuredPassword("secret-password");
    EXPECT_EQ(Run(Make<CNetworkSubscribe>(m_news)), 0);
    auto requests = Requests("subscribe");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].enciphered);
    // The raw bytes are searched here and the opened body below, which shows that the password is
    // hidden on the way and still arrives whole.
    EXPECT_EQ(requests[0].bytes.find("secret-password"), std::string::npos);
    EXPECT_EQ(test::BodyOf(requests[0])["channels"][0][1].asString(), "secret-password");

    // Without the dispatch account's key the request does not go out at all.
    m_dispatch->SetPublicKey(nullptr);
    // The key is taken away in both places, at the dispatch account and in the client's own
    // result.
    m_client.SetResult("GetPublicKey", std::shared_ptr<Crypt::CRsa>());
    *m_reported = -1;
    const auto refused = Make<CNetworkSubscribe>(m_news);
    const std::wstring request = Named(refused, L"subscribe");
    EXPECT_EQ(Run(refused), 9);
    EXPECT_EQ(Logged(L"Cant send cmd '" + request + L"'"), 1u);
    // Still the one request from before, so the password did not leave in plain text when the key
    // was missing.
    EXPECT_EQ(Requests("subscribe").size(), 1u);
    // A channel without password goes plain.
    EXPECT_EQ(Run(Make<CNetworkSubscribe>(m_quiet)), 0);
    requests = Requests("subscribe");
    ASSERT_EQ(requests.size(), 2u);
    // The dispatch account's key is still missing at this point, and the request succeeds because
    // a plain body does not need it.
    EXPECT_FALSE(requests[1].enciphered);
}

TEST_F(SubscriptionJobTest, PushAddressesAreEncipheredForTheDispatchAccount) {
    StartSession();
    m_client.SetResult("GetPushUri", std::string("https://push.example/secret"));
    // No password is involved; the push address alone makes the job encipher its body.
    EXPECT_EQ(Run(Make<CNetworkUpdatePushUri>()), 0);
    const auto requests = Requests("subscribe");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].enciphered);
    EXPECT_EQ(test::BodyOf(requests[0])["wpns"].asString(), "https://push.example/secret");
}

TEST_F(SubscriptionJobTest, ALargeBodyTravelsCompressed) {
    StartSession();
    Items many;
    // The hundred names take 989 characters with their quotes and commas, and the members around
    // them lift the body just past the 1024 asserted below.
    for (int i = 0; i < 100; ++i) {
        many.push_back(m_list->NewBuddy(L"user-" + std::to_wstring(i)));
    }
    const auto job = Make<CNetworkUnsubscribe>(many);
    const std::size_t length = job->GetQueue().front().size();
    ASSERT_GE(length, 1024u);
    EXPECT_EQ(Run(job), 0);
    const auto requests = Requests("part_unsubscribe");
    ASSERT_EQ(requests.size(), 1u);
    // The whole envelope, header and signature included, is shorter than the body it carries.
    EXPECT_LT(requests[0].bytes.size(), length);
    EXPECT_EQ(test::BodyOf(requests[0])["users"].size(), 100u);
}

// Most tests here use CNetworkReconnect::Start, which takes no callback, so they wait for the
// client's OnReconnectFinished instead of a code in m_reported.
class ReconnectTest : public SubscriptionJobTest {
protected:
    using FinishedArgs = std::tuple<bool, bool, bool, std::int64_t, std::int64_t>;

    // The base constructor has already chosen the UDP location; this call replaces it in the
    // manager and the client before a test builds its job.
    ReconnectTest() { UseSupernode(test::TcpLocationOf(m_service.TcpAddress(), 0)); }

    bool Finished() const { return m_client.Calls("OnReconnectFinished") > 0; }
    // The first value is the success, the next two are the flags the reconnect was started with,
    // in their order, and the last two are the times from the reply, which stay 0 without one.
    FinishedArgs LastFinished() const {
        return m_client.LastArgs<bool, bool, bool, std::int64_t, std::int64_t>("OnReconnectFinished");
    }
};

TEST_F(ReconnectTest, AReconnectUnansweredFor20000MsTimesOutAndDropsTheSupernode) {
    ASSERT_TRUE(StartLink());
    Answer("reconnect", Reply::Silence);
    const CNetworkLocation supernode = m_client.GetCurrentSupernode();
    const std::string current = FormatAddress(supernode.address, supernode.rank, supernode.tcp, false);
    // True means only that the reconnect is under way; its outcome comes later through the client.
    ASSERT_TRUE(CNetworkReconnect::Start(&m_client, "lc1", true, false));
    // The job's thread runs its steps later than their time, as a loaded machine would.
    ASSERT_TRUE(test::AdvanceUntil(
        *m_clock, [&] { return Finished(); }, 100, 30000));
    EXPECT_EQ(Logged(L"NetworkReconnect error: timeout"), 1u);
    EXPECT_EQ(Logged(L"Reconnect to supernode " + Utf8ToWide(current) + L" has failed."), 1u);
    // The only supernode of the list is gone after the time-out, whereas a success keeps it.
    EXPECT_TRUE(m_supernodes->GetCurrentList().empty());
    EXPECT_EQ(LastFinished(), (FinishedArgs{false, true, false, 0, 0}));
    EXPECT_EQ(m_client.Calls("OnReconnectFinished"), 1u);
    EXPECT_FALSE(m_link->HasPipe());
}

TEST_F(ReconnectTest, AReconnectRunsOutOfAttemptsBeforeItsTime) {
    ASSERT_TRUE(StartLink());
    Answer("reconnect", Reply::Silence);
    const auto job = Make<CNetworkReconnect>("", false, true);
    // Steps in quick succession, with the clock standing still.
    auto call = test::CallOnLayerThread([job] {
        // The bound keeps the loop from running on if the attempts did not end the job. With the
        // clock still, the time-out cannot end it first.
        for (unsigned step = 0; step < CNetworkReconnect::kMaxAttempts && !job->IsDone(); ++step) {
            job->Step();
        }
        return job->IsDone();
    });
    ASSERT_TRUE(test::Eventually([&] { return call.IsReady(); }));
    EXPECT_TRUE(call.get());
    EXPECT_EQ(m_reported->load(), 1);
    EXPECT_EQ(Logged(L"NetworkReconnect error: retry count exceeded"), 1u);
    // One line for every step but the last.
    EXPECT_EQ(Logged(L"NR progress: "), CNetworkReconnect::kMaxAttempts - 1);
    // This line is one of those counted above: a single step found the request not yet sent.
    EXPECT_EQ(Logged(L"NR progress: not sent"), 1u);
    EXPECT_EQ(LastFinished(), (FinishedArgs{false, false, true, 0, 0}));
}

TEST_F(ReconnectTest, AReplyInPiecesIsReadUntilItsEnvelopeIsWhole) {
    ASSERT_TRUE(StartLink());
    SubscriptionCommands::Answer answer;
    // The service writes the first part of the reply and keeps the rest until ReleaseHeld.
    answer.split = true;
    m_commands.SetAnswer("reconnect", answer);
    ASSERT_TRUE(CNetworkReconnect::Start(&m_client, "", false, false));
    ASSERT_TRUE(WaitForLink([&] { return m_commands.IsHolding(); }));
    // The job keeps reading the first half for a while before the rest comes.
    AdvanceBy(500);
    // An incomplete reply is neither a failure nor a success, so the job must still be open here.
    EXPECT_FALSE(Finished());
    ASSERT_TRUE(m_commands.ReleaseHeld());
    ASSERT_TRUE(WaitForLink([&] { return Finished(); }));
    EXPECT_TRUE(std::get<0>(LastFinished()));
    EXPECT_TRUE(m_link->HasPipe());
}

TEST_F(ReconnectTest, ASuccessHandsTheConnectionToTheLinkWithWhatCameBehindTheReply) {
    ASSERT_TRUE(StartLink());
    // Both times must come back unchanged as the last two values of OnReconnectFinished.
    m_commands.SetReconnectTimes(1700000001, 1700000002);
    SubscriptionCommands::Answer answer;
    answer.mkey = "reconnect-key";
    m_commands.SetAnswer("reconnect", answer);
    const auto dispatchKey = m_login.config.KeyOf("dispatch");
    // This command is written directly behind the reply, so the job may read bytes that belong to
    // the link. They must be passed on with the connection, or the command would be lost.
    m_commands.PushWithReconnectReply(test::PushEnvelope(
        {R"({"command":"first_after_reconnect"})", "dispatch", dispatchKey}, "push1", "r1", "UDP 127.0.0.1:1"));
    ASSERT_TRUE(CNetworkReconnect::Start(&m_client, "lc1", false, true));
    ASSERT_TRUE(WaitForLink([&] { return Finished(); }));
    EXPECT_EQ(LastFinished(), (FinishedArgs{true, false, true, 1700000001, 1700000002}));
    EXPECT_EQ(Logged(L"Reconnect to supernode succeeded"), 1u);
    EXPECT_EQ(MediaKeys(), std::vector<std::string>{"reconnect-key"});
    EXPECT_TRUE(m_link->HasPipe());
    EXPECT_EQ(m_supernodes->GetCurrentList().size(), 1u);
    // The command written right behind the reply arrives through the new pipe, and so does a later one.
    // What the service wrote is on its way already, so the link's clock may run ahead.
    ASSERT_TRUE(CycleUntil([&] { return m_subscription.Commands().size() == 1; }));
    EXPECT_EQ(m_subscription.Commands()[0].value["command"].asString(), "first_after_reconnect");
    // Sent only after the first command has arrived, which shows that the pipe goes on reading
    // from the connection itself.
    ASSERT_TRUE(m_service.SendOnPipe(
        test::PushEnvelope({R"({"command":"later"})", "dispatch", dispatchKey}, "push2", "r2", "UDP 127.0.0.1:1")));
    ASSERT_TRUE(CycleUntil([&] { return m_subscription.Commands().size() == 2; }));
    EXPECT_EQ(m_subscription.Commands()[1].value["command"].asString(), "later");
    const auto requests = Requests("reconnect");
    ASSERT_EQ(requests.size(), 1u);
    // The request used the newest connection the service knows, so the link took that one over and
    // opened no other for its pipe.
    EXPECT_EQ(requests[0].connection, m_service.Host().NewestConnection());
}

}  // namespace
