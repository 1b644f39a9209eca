/*
 * Tests how a client node decides who sent a command, where it points its replies, and in what
 * order it answers and reports a channel invite. The first fixture calls the node directly with a
 * recording connection, so names, items and targets can be compared exactly. The second runs the
 * node on a real link against the local service and looks at the ways the replies arrive. Both
 * rest on the same rank rule, under which some UDP addresses are also tried over TCP through the
 * pipe.
 */
#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "net/CPacketInfo.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/RecordingConnection.h"
#include "tests/session/ServedNodeTest.h"
#include "tests/support/RecordingClient.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a parse
// error the test goes on with whatever was read.
Json::Value CommandOf(const std::string& text) {
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

CNetworkLocation Location(const std::string& text) {
    CNetworkLocation location;
    EXPECT_TRUE(net::ParseNumericLocation(location, text)) << text;
    return location;
}

// The node with the handler whose order of answer and report the tests watch.
class InvitedNode : public CClientNode {
public:
    using CClientNode::CClientNode;
    using CClientNode::OnChannelInvite;
};

class SenderResolutionTest : public ::testing::Test {
protected:
    SenderResolutionTest() {
        m_list->Reset(true);
        // Only bob and news are list members; the dispatch account is known to the node through
        // GetDispatchAccount alone.
        m_list->AddItem(m_bob);
        m_list->AddItem(m_news);
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    }

    // The targets the reply connection was pointed at, as "tcp/udp address:port rank" texts.
    std::vector<std::string> RouteTargets(const std::string& route, const std::shared_ptr<BUDDY_::CItem>& item) {
        auto reply = std::make_shared<test::RecordingConnection>();
        CPacketInfo packet;
        packet.route = route;
        m_node.LearnSenderRoute(reply, item, packet);
        std::vector<std::string> targets;
        for (const auto& reconnect : reply->reconnects) {
            for (const CNetworkLocation& location : reconnect) {
                // Keeps the text up to its first space, or all of it if there is none, and takes
                // the rank from the parsed field. A rank that was dropped in parsing therefore
                // shows as 0.
                targets.push_back((location.tcp ? "tcp " : "udp ") + location.text.substr(0, location.text.find(' ')) +
                                  " " + std::to_string(location.rank));
            }
        }
        // All targets must arrive in one Reconnect call, so the flattened list keeps the order of
        // that call.
        EXPECT_LE(reply->reconnects.size(), 1u);
        return targets;
    }

    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CChannel> m_news =
        std::make_shared<BUDDY_::CChannel>(L"news", 1, m_list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch = m_list->NewBuddy(L"dispatch");
    InvitedNode m_node{&m_client, {}};
};

TEST_F(SenderResolutionTest, OnlyTheDispatchAccountSpeaksForOthersAndAChannelNeedsAnAuthor) {
    struct Case {
        const char* name;
        std::string sender;
        std::string command;
        bool fromDispatchAccount;
        std::shared_ptr<BUDDY_::CItem> item;
        std::wstring outName;
        std::wstring outAuthor;
    };
    // Names are expected trimmed, as " bob " and " ann " show. Off the dispatch branch the value
    // of "channel" never serves as a name: "whatever" still resolves to news, the sender. On that
    // branch a name can come out without an item, as for a dispatch command that names nobody.
    const Case cases[] = {
        {"on behalf wins over channel", "dispatch", R"({"on_behalf":" bob ","channel":"news","author":"ann"})", true,
         m_bob, L"bob", L"-"},
        {"the dispatch account's channel message", "dispatch", R"({"channel":"news","author":" ann "})", true, m_news,
         L"news", L"ann"},
        {"the dispatch account naming nobody", "dispatch", R"({"author":"ann"})", true, nullptr, L"dispatch", L"-"},
        {"another name on the dispatch branch", "bob", R"({"on_behalf":"bob"})", true, nullptr, L"bob", L"-"},
        {"a channel flag without an author", "bob", R"({"channel":true})", false, m_bob, L"bob", L"-"},
        {"a channel flag with an author", "news", R"({"channel":true,"author":"ann "})", false, m_news, L"news",
         L"ann"},
        {"a channel text with an author", "news", R"({"channel":"whatever","author":"ann"})", false, m_news, L"news",
         L"ann"},
        {"on behalf from a contact counts for nothing", " bob ", R"({"on_behalf":"dispatch"})", false, m_bob, L"bob",
         L"-"},
        {"an empty sender", "", R"({})", false, nullptr, L"-", L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dash marks an output that was not written, so a case expecting it also proves that
        // ResolveSender left that output alone.
        std::wstring name = L"-";
        std::wstring author = L"-";
        const auto item = m_node.ResolveSender(c.sender, CommandOf(c.command), name, author, c.fromDispatchAccount);
        // Compares pointers, so the result must be the very object held in the list.
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(name, c.outName);
        EXPECT_EQ(author, c.outAuthor);
    }
}

TEST_F(SenderResolutionTest, AMidRankedUdpRouteAlsoGoesThroughThePipe) {
    struct Case {
        const char* route;
        std::vector<std::string> targets;
    };
    // Ranks 10 and 11 pin the lower bound: 10 gives the UDP target alone, 11 adds a TCP target
    // with the same address and rank. At the top, 40 still gets both, while 41 is read as 0 and
    // falls below the bound. A TCP route is never doubled.
    const Case cases[] = {
        {"UDP 127.0.0.7:4000 20", {"udp 127.0.0.7:4000 20", "tcp 127.0.0.7:4000 20"}},
        {"UDP 127.0.0.7:4000 11", {"udp 127.0.0.7:4000 11", "tcp 127.0.0.7:4000 11"}},
        {"UDP 127.0.0.7:4000 40", {"udp 127.0.0.7:4000 40", "tcp 127.0.0.7:4000 40"}},
        {"UDP 127.0.0.7:4000 10", {"udp 127.0.0.7:4000 10"}},
        {"UDP 127.0.0.7:4000 5", {"udp 127.0.0.7:4000 5"}},
        // Beyond the ranks a text may give: no rank at all.
        {"UDP 127.0.0.7:4000 41", {"udp 127.0.0.7:4000 0"}},
        {"TCP 127.0.0.7:4000 20", {"tcp 127.0.0.7:4000 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        EXPECT_EQ(RouteTargets(c.route, m_bob), c.targets);
    }
}

TEST_F(SenderResolutionTest, AnUnusableRouteFallsBackToTheItemsReliableAddress) {
    // In turn: no route, a missing port, a host name where a numeric address is needed, and port
    // 0.
    for (const char* route : {"", "UDP 127.0.0.7", "UDP name.invalid:4000 20", "UDP 127.0.0.7:0 20"}) {
        SCOPED_TRACE(route);
        EXPECT_TRUE(RouteTargets(route, m_bob).empty()) << "bob has no locations yet";
        // Without an item there is nothing to fall back to, and a null one must be accepted.
        EXPECT_TRUE(RouteTargets(route, nullptr).empty());
    }
    m_bob->AddLocation(Location("UDP 127.0.0.9:5000 30"));
    // The stored address follows the same rank rule as a route: 30 lies above 10, so TCP is added.
    EXPECT_EQ(RouteTargets("", m_bob), (std::vector<std::string>{"udp 127.0.0.9:5000 30", "tcp 127.0.0.9:5000 30"}));
    // A usable route wins even at a low rank, and the stored address on port 5000 is not added to
    // it.
    EXPECT_EQ(RouteTargets("UDP 127.0.0.7:4000 5", m_bob), std::vector<std::string>{"udp 127.0.0.7:4000 5"});
    // A primary location of weight 10 or less is no reliable address for UDP.
    m_bob->AddLocation(Location("UDP 127.0.0.9:5000 3"));
    // The address is the one added before with 30; the empty result shows that the later weight of
    // 3 is what counts.
    EXPECT_TRUE(RouteTargets("", m_bob).empty());
}

TEST_F(SenderResolutionTest, AChannelInviteIsAnsweredBeforeTheControllerHearsOfIt) {
    const auto reply = std::make_shared<test::RecordingConnection>();
    // Stays 0 if the report comes before the answer, which fails the check below.
    std::size_t sentBeforeReport = 0;
    // Runs inside the node's call to the controller, so it captures the send count at the moment
    // of the report.
    m_client.On("OnChannelInvite", [&](const std::shared_ptr<BUDDY_::CItem>&, const std::wstring&, const std::string&) {
        sentBeforeReport = reply->sends;
    });
    auto packet = std::make_shared<CPacketInfo>();
    packet->senderName = "bob";
    const Json::Value command = CommandOf(R"({"command":"channel_invite","name":"rock"})");
    m_node.OnChannelInvite({reply, packet, command});
    EXPECT_EQ(m_client.Calls("OnChannelInvite"), 1u);
    EXPECT_EQ(sentBeforeReport, 1u);
    // The total is checked as well, since a second answer sent after the report would not show in
    // the captured count.
    EXPECT_EQ(reply->sends, 1u);
}

// The sender's route through the link, as the local service sees the replies to a "message" from bob come back.
class SenderRouteTest : public test::ServedNodeTest {
protected:
    // The base constructor has already filled the list and set the keys, so the link can start
    // here; the client's answer is set first because commands may arrive from then on.
    SenderRouteTest() {
        m_client.SetResult("AcceptIncomingMessage", true);
        Start();
    }
};

TEST_F(SenderRouteTest, RepliesTakeTheRouteOrElseTheSendersReliableAddress) {
    // Holds address and port without a rank, which is why the routes and locations below append
    // their own.
    const std::string service = m_service.UdpLocation().text;
    const std::set<std::string> both{"datagram", "pipe to " + service};
    struct Case {
        const char* name;
        std::optional<std::string> route;
        bool located;
        std::set<std::string> ways;
    };
    // An unset route leaves the service to give its own, while an empty one means that there is
    // none. The case of rank 5 also stores bob's address at rank 30: falling back to it would give
    // both ways, so the single datagram proves that the route was used.
    const Case cases[] = {
        {"the service's own route", std::nullopt, true, {"datagram"}},
        {"a route of rank 20 is also tried through the pipe", "UDP " + service + " 20", false, both},
        {"a route of rank 5 is not", "UDP " + service + " 5", true, {"datagram"}},
        {"a TCP route goes through the pipe alone", "TCP " + service + " 20", false, {"pipe to " + service}},
        {"no route: the reliable address", "", true, both},
        {"a route without a port: the reliable address", "UDP 127.0.0.1", true, both},
        {"no route and no location: nowhere to answer", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bob and one link, so a location left from the case before would
        // offer a fallback this case must not have.
        m_bob->SetLocations({});
        if (c.located) {
            // Rank 30 is above 10, so falling back to this address yields a datagram and a pipe
            // reply.
            m_bob->AddLocation(Location("UDP " + service + " 30"));
        }
        test::PushedCommand command = FromBob(R"({"command":"message","message_id":"7","codec":"opus"})");
        command.route = c.route;
        // With no ways expected the first wait ends at once, and the marker's answer gives an
        // unwanted reply time to show. The sets are compared whole, so an extra way fails the case
        // just as a missing one does.
        EXPECT_EQ(ReplyWays(command, c.ways.size()), c.ways);
    }
}

}  // namespace
