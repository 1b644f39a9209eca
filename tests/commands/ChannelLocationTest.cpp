#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkChannelGetSubscribersEx.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/INetworkJobCB.h"
#include "tests/commands/CommandTest.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/ChannelLocation.h"

namespace {

using test::ChannelLocation;
using test::ServiceMessage;

constexpr const char* kOwnLocation = "UDP 127.0.0.1:5555";
const std::string kWhole = R"({"users_online":1,"subscribers":[{"n":"bob"}]})";

CNetworkLocation Ranked(CNetworkLocation location, int rank) {
    location.rank = rank;
    return location;
}

// The subscribers request to the locations of the channel "ops", which the service plays with the channel's key;
// the client knows the channel's public key.
class ChannelLocationTest : public test::CommandTest {
protected:
    ChannelLocationTest() {
        m_ops->SetPublicKey(test::PublicHalf(*m_config.KeyOf("ops")));
        m_ops->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOnline});
        m_list->AddItem(m_ops);
        m_client.SetOut("GetOwnLocationText", std::string(kOwnLocation));
        m_first.SetPackets({kWhole});
        m_second.SetPackets({kWhole});
        StartSession();
    }

    std::shared_ptr<CNetworkChannelGetSubscribersEx> Request() {
        return std::make_shared<CNetworkChannelGetSubscribersEx>(&m_client, m_link, m_ops, Record());
    }
    // Posts a request and waits until it reported, the clock keeping pace with the locations; its code.
    int RunRequest() {
        const std::size_t before = Completions().size();
        Post(Request());
        EXPECT_TRUE(WaitForCompletions(before + 1));
        return LastCode(before);
    }
    // The same for a request that `location` leaves unanswered: once it has the request nothing more is to come from
    // it, and the clock runs ahead whenever everything waits.
    int OutwaitRequest(ChannelLocation& location) {
        const std::size_t before = Completions().size();
        const std::size_t asked = location.Requests().size();
        Post(Request());
        EXPECT_TRUE(WaitForLink([&] { return location.Requests().size() > asked; }));
        EXPECT_TRUE(RunOutCompletions(before + 1));
        return LastCode(before);
    }
    int LastCode(std::size_t before) const {
        const auto completions = Completions();
        return completions.size() > before ? completions.back().code : -1;
    }

    std::vector<std::wstring> UserNames() const {
        std::vector<std::wstring> names;
        if (const auto users = m_ops->GetUsers()) {
            for (const auto& user : *users) {
                names.push_back(user.name);
            }
        }
        return names;
    }
    static std::wstring LocationText(const CNetworkLocation& location) {
        return Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, false));
    }

    std::shared_ptr<BUDDY_::CChannel> m_ops = m_list->NewChannel(L"ops");
    ChannelLocation m_first{"ops", m_config.KeyOf("ops")};
    ChannelLocation m_second{"ops", m_config.KeyOf("ops")};
};

TEST_F(ChannelLocationTest, ASubscriberListOverTwoPacketsIsStoredWhole) {
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    m_first.SetPackets({R"({"users_online":3,"subscribers":[{"n":"bob"},{"n":"carol"}]})",
                        R"({"users_online":3,"subscribers":[{"n":"dave"}]})"});
    EXPECT_EQ(RunRequest(), 0);
    EXPECT_EQ(UserNames(), (std::vector<std::wstring>{L"bob", L"carol", L"dave"}));
    EXPECT_EQ(m_ops->GetUsersOnline(), 3);
    EXPECT_FALSE(m_ops->IsInaccessible());
    // The location that answered is the channel's first one now.
    EXPECT_EQ(m_ops->GetPrimaryLocation().address.sin_port, m_first.UdpLocation().address.sin_port);
    EXPECT_EQ(Logged(L"Sent ex subscribers list request to channel ops [" +
                     LocationText(Ranked(m_first.UdpLocation(), 1)) + L"]"),
              1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), m_ops);

    const auto requests = m_first.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"command":"get_subscribers_ex"})");
    EXPECT_EQ(requests[0].route, kOwnLocation);
    EXPECT_EQ(requests[0].userName, "alice");
    EXPECT_FALSE(requests[0].cid.empty());
    EXPECT_FALSE(requests[0].rid.empty());
    EXPECT_FALSE(requests[0].enciphered);
}

// The channel's users fetch, wired to this request as the controller wires it: the caller hears the end once the
// channel holds the list, and a later caller is answered at once from it.
TEST_F(ChannelLocationTest, TheChannelsUsersFetchRunsThisRequest) {
    auto services = test::QuietBuddyListServices();
    services.makeChannelUsersRequest = [this](const std::shared_ptr<BUDDY_::CChannel>& channel,
                                              std::unique_ptr<IConsequence> callback) -> std::shared_ptr<CNetworkJob> {
        return std::make_shared<CNetworkChannelGetSubscribersEx>(&m_client, m_link, channel, std::move(callback));
    };
    const auto list = std::make_shared<BUDDY_::CBuddyList>(&m_client, services);
    const auto ops = list->NewChannel(L"ops");
    list->Reset(true);
    list->AddItem(ops);
    ops->SetPublicKey(test::PublicHalf(*m_config.KeyOf("ops")));
    ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    struct Waiter : INetworkJobCB {
        explicit Waiter(std::shared_ptr<BUDDY_::CChannel> channel) : channel(std::move(channel)) {}
        void OnJobDone(const std::shared_ptr<CNetworkJob>&, int result) override {
            const auto users = channel->GetUsers();
            listed = users ? users->size() : 0;
            code = result;
        }
        const std::shared_ptr<BUDDY_::CChannel> channel;
        std::size_t listed = 0;
        std::atomic<int> code{-1};
    };
    const auto waiter = std::make_shared<Waiter>(ops);
    EXPECT_FALSE(ops->RequestUsers(&m_client, ops, waiter));
    ASSERT_TRUE(WaitForLink([&] { return waiter->code != -1; }));
    EXPECT_EQ(waiter->code, 0);
    EXPECT_EQ(waiter->listed, 1u);
    EXPECT_TRUE(ops->RequestUsers(&m_client, ops, std::make_shared<Waiter>(ops)));
    EXPECT_EQ(m_first.Requests().size(), 1u);
}

TEST_F(ChannelLocationTest, TheOwnNameAndLinkedEntriesGiveTheUsersOnline) {
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    const struct {
        std::string packet;
        std::vector<std::wstring> users;
        int online;
    } cases[] = {
        {R"({"users_online":3,"subscribers":[{"n":"ALICE"},{"n":"net","c":"l1","u":4},{"n":"x","c":"l2","u":0}]})",
         {L"net"},
         5},
        // Entries that stand for no users leave the number online as it was.
        {R"({"users_online":1,"subscribers":[{"n":"x","c":"l2","u":0}]})", {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packet);
        m_first.SetPackets({c.packet});
        EXPECT_EQ(RunRequest(), 0);
        EXPECT_EQ(UserNames(), c.users);
        EXPECT_EQ(m_ops->GetUsersOnline(), c.online);
    }
}

// One location at a time: the second is asked only once the first has failed.
TEST_F(ChannelLocationTest, ALocationWhoseAnswerDoesNotCountMakesWayForTheNext) {
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1), Ranked(m_second.UdpLocation(), 2)});
    const struct {
        const char* name;
        std::function<void()> arrange;
        // None for a silent location, which fails by a time-out of its send or of its read, whichever the link
        // reports first.
        const wchar_t* reason;
    } cases[] = {
        {"no sender", [&] { m_first.AnswerAs("", m_config.KeyOf("ops")); }, L"reply refused"},
        {"signed with another key", [&] { m_first.AnswerAs("ops", m_config.KeyOf("bob")); }, L"reply refused"},
        {"unsigned", [&] { m_first.AnswerAs("ops", nullptr); }, L"reply refused"},
        {"from somebody else", [&] { m_first.AnswerAs("bob", m_config.KeyOf("bob")); }, L"reply refused"},
        {"no JSON", [&] { m_first.SetPackets({"this is no JSON"}); }, L"reply refused"},
        {"silent", [&] { m_first.SetPackets({}); }, L""},
    };
    const std::wstring failed = L"NCS: ex subscribers list request to channel ops [" +
                                LocationText(Ranked(m_first.UdpLocation(), 1)) + L"] failed (";
    std::size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_first.SetPackets({kWhole});
        m_first.AnswerAs("ops", m_config.KeyOf("ops"));
        c.arrange();
        m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1), Ranked(m_second.UdpLocation(), 2)});
        const std::wstring line = failed + c.reason;
        const std::size_t lines = Logged(line);
        const std::size_t before = Completions().size();
        Post(Request());
        ASSERT_TRUE(WaitForLink([&] { return m_first.Requests().size() > asked; }));
        // Nothing more is to come from a silent location: the clock may run ahead until it has failed.
        if (*c.reason == L'\0') {
            ASSERT_TRUE(CycleUntil([&] { return Logged(line) > lines; }));
        }
        ASSERT_TRUE(WaitForCompletions(before + 1));
        EXPECT_EQ(LastCode(before), 0);
        ++asked;
        EXPECT_EQ(m_first.Requests().size(), asked);
        EXPECT_EQ(m_second.Requests().size(), asked);
        EXPECT_EQ(Logged(line) - lines, 1u);
        EXPECT_EQ(UserNames(), std::vector<std::wstring>{L"bob"});
        EXPECT_EQ(m_ops->GetPrimaryLocation().address.sin_port, m_second.UdpLocation().address.sin_port);
    }
}

// The request reports success in every case by design; a channel that no location answered is reported as failed
// here, and still marked inaccessible with the controller told.
TEST_F(ChannelLocationTest, AChannelNoLocationAnsweredIsMarkedInaccessibleAndTheRequestFails) {
    m_first.SetPackets({});
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    m_ops->SetUsersOnline(4);
    const std::uint64_t start = Now();
    EXPECT_EQ(OutwaitRequest(m_first), 1);
    EXPECT_GE(Completions().back().tick - start, 10000u);
    EXPECT_TRUE(m_ops->IsInaccessible());
    EXPECT_EQ(Logged(L"SetInaccessible called for ops"), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>>("OnContactUpdated")), m_ops);
    // A failed request changes no model data.
    EXPECT_EQ(m_ops->GetUsers(), nullptr);
    EXPECT_EQ(m_ops->GetUsersOnline(), 4);
}

// A location that announced more packets has 20000 ms for each, not the 10000 ms of the first.
TEST_F(ChannelLocationTest, ALocationThatAnnouncedMorePacketsIsGivenTwentySecondsForTheNext) {
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    m_first.SetPackets({R"({"users_online":3,"subscribers":[{"n":"bob"},{"n":"carol"}]})"});
    Post(Request());
    // The link has the packet once it confirmed it; the request reads it at its next step.
    ASSERT_TRUE(WaitForLink([&] { return m_first.Confirmations() == 1; }));
    AdvanceBy(15000);
    AdvanceBy(20);
    EXPECT_TRUE(Completions().empty());
    AdvanceBy(20100);
    ASSERT_TRUE(WaitForCompletions());
    EXPECT_EQ(Completions().back().code, 1);
    EXPECT_EQ(Logged(L"failed (read failed)"), 1u);
    EXPECT_EQ(m_ops->GetUsers(), nullptr);
}

TEST_F(ChannelLocationTest, WithoutAUsableLocationTheRequestEndsAtOnce) {
    CNetworkLocation portless = Ranked(m_first.UdpLocation(), 1);
    portless.address.sin_port = 0;
    const struct {
        const char* name;
        std::vector<CNetworkLocation> locations;
        std::optional<CNetworkLocation> primary;
        int code;
        const wchar_t* line;
        std::size_t secondAsked;
    } cases[] = {
        {"no location", {}, std::nullopt, 1, L"NCS: no locations for contact ops", 0},
        {"only one without a port", {portless}, std::nullopt, 1, L"failed (invalid location)", 0},
        // A first location without a port is no reliable address: all the locations are tried.
        {"a first location without a port",
         {Ranked(m_second.UdpLocation(), 2)},
         portless,
         0,
         L"failed (invalid location)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ops->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOnline});
        m_ops->SetLocations(c.locations);
        if (c.primary) {
            m_ops->AddLocation(*c.primary);
        }
        const std::size_t lines = Logged(c.line);
        const std::size_t asked = m_second.Requests().size();
        EXPECT_EQ(RunRequest(), c.code);
        EXPECT_EQ(Logged(c.line) - lines, 1u);
        EXPECT_EQ(m_second.Requests().size() - asked, c.secondAsked);
        EXPECT_EQ(m_ops->IsInaccessible(), c.code != 0);
        EXPECT_TRUE(m_first.Requests().empty());
    }
}

// A reliable UDP address is taken as it is, but not while TCP only is in force: then only TCP candidates are tried,
// here the copy of the address that the link would relay through its pipe, which it does not have.
TEST_F(ChannelLocationTest, WhileTcpOnlyIsInForceOnlyTcpCandidatesAreTried) {
    const CNetworkLocation reliable = Ranked(m_first.UdpLocation(), 20);
    m_ops->SetLocations({reliable});
    m_ops->AddLocation(reliable);
    EXPECT_EQ(RunRequest(), 0);
    EXPECT_EQ(m_first.Requests().size(), 1u);

    m_client.SetResult("IsTcpOnly", true);
    const std::size_t before = Completions().size();
    Post(Request());
    ASSERT_TRUE(RunOutCompletions(before + 1));
    EXPECT_EQ(LastCode(before), 1);
    EXPECT_EQ(m_first.Requests().size(), 1u);
    CNetworkLocation relayed = reliable;
    relayed.tcp = true;
    EXPECT_EQ(Logged(L"NCS: ex subscribers list request to channel ops [" + LocationText(relayed) + L"] failed ("), 1u);
}

TEST_F(ChannelLocationTest, ACancelledRequestReportsThirtySixOnceAndStopsThere) {
    m_first.SetPackets({});
    m_ops->SetLocations({Ranked(m_first.UdpLocation(), 1)});
    auto job = Request();
    ASSERT_TRUE(WaitForLink([&] {
        job->Step();
        return !m_first.Requests().empty();
    }));
    const std::size_t updates = m_client.Calls("OnContactUpdated");
    job->Cancel();
    job->Step();
    EXPECT_TRUE(job->IsDone());
    ASSERT_EQ(Completions().size(), 1u);
    EXPECT_EQ(Completions().front().code, 36);
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), updates);
    EXPECT_FALSE(m_ops->IsInaccessible());
    job.reset();
    EXPECT_EQ(Completions().size(), 1u);
}

}  // namespace
