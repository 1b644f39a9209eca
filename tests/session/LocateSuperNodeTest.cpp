/*
 * Tests how a client picks a supernode by asking configured primaries for the nearest ones, and
 * what a first sign-in makes of the outcome. The port order and the expansion of answers are
 * checked without a link. The other tests start the link, set the local supernodes' answers, and
 * put their addresses into the configuration before running the locator or the sign-in job.
 * Results are then read from the primary and current lists, the recorded client calls and the log.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "session/CNetworkLocateSuperNode.h"
#include "session/CNetworkSupernodeSignIn.h"
#include "session/NearestSupernodes.h"
#include "tests/session/SessionJobTest.h"

namespace {

std::vector<std::string> Texts(const std::vector<CNetworkLocation>& locations) {
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : locations) {
        texts.push_back(FormatAddress(location.address, location.rank, location.tcp, false));
    }
    return texts;
}

std::vector<CNetworkLocation> Locations(const std::vector<std::string>& texts) {
    std::vector<CNetworkLocation> locations;
    for (const std::string& text : texts) {
        CNetworkLocation location;
        EXPECT_TRUE(ParseLocation(location, text, nullptr)) << text;
        locations.push_back(location);
    }
    return locations;
}

std::string PortText(const sockaddr_in& address) {
    return std::to_string(ntohs(address.sin_port));
}

// The primary supernodes of the configuration are local supernodes answering "find_nearest".
class LocateSuperNodeTest : public test::SessionJobTest {
protected:
    // Builds the quoted, comma-separated entries of a JSON array from bare "host:port" texts. The
    // addresses reach the primary list through ResolveAddresses, so it has to follow UseServers.
    void ConfigurePrimaries(const std::vector<const sockaddr_in*>& addresses) {
        std::string texts;
        for (const sockaddr_in* address : addresses) {
            texts += (texts.empty() ? "\"" : ",\"") + FormatAddress(*address, 0, false, true) + "\"";
        }
        m_login.UseServers(m_login.first.Location(), std::nullopt, R"(,"supernodes":[)" + texts + "]");
        m_supernodes->ResolveAddresses(&m_client, false);
    }

    // The ports of the "Connecting to primary supernode" lines, in order.
    std::vector<std::string> AskedPorts() {
        std::vector<std::string> ports;
        const std::wstring prefix = L"Connecting to primary supernode [UDP 127.0.0.";
        for (const auto& entry : m_client.Log().Entries()) {
            if (entry.line.find(prefix) != std::wstring::npos) {
                std::wstring rest = entry.line.substr(entry.line.find(prefix) + prefix.size());
                rest = rest.substr(rest.find(L':') + 1);
                ports.push_back(WideToUtf8(rest.substr(0, rest.find(L' '))));
            }
        }
        return ports;
    }

    // True when a primary answered: a locator that runs out of primaries still counts as running
    // after Run. The errors are copied out because the locator ends with this call.
    bool Locate(bool proxy) {
        CNetworkLocateSuperNode locator(&m_client, m_link, false, proxy);
        OnLayer([&locator] { locator.Run(); });
        m_errors = locator.GetErrors();
        return !locator.IsRunning();
    }

    std::string m_errors;
    // A supernode at an address of its own: a primary that fails is dropped with every entry at its address.
    test::ServiceHost m_third{nullptr, INADDR_LOOPBACK + 1};
    // Must stay declared after m_third, which it is built on, since members are constructed in
    // declaration order.
    test::SupernodeCommands m_thirdCommands{m_third, m_login.config};
};

// Port 0 stands for the location's own port. An HTTP or https proxy in use swaps 1080 and 28225;
// the type alone changes nothing, as the first case shows, and SOCKS5 keeps the plain order.
TEST_F(LocateSuperNodeTest, ThePortsAfterTheOwnOneDependOnAnHttpProxy) {
    const struct {
        bool proxy;
        const char* type;
        std::vector<std::uint16_t> ports;
    } cases[] = {
        {false, "HTTP", {0, 28225, 110, 1080}},
        {true, "HTTP", {0, 1080, 110, 28225}},
        {true, "https", {0, 1080, 110, 28225}},
        {true, "SOCKS5", {0, 28225, 110, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        m_settings->SetProxyType(c.type);
        EXPECT_EQ(CNetworkLocateSuperNode(&m_client, m_link, false, c.proxy).GetPorts(), c.ports);
    }
}

TEST_F(LocateSuperNodeTest, TheAnswersAreEnteredAsTheAskedLocationRequires) {
    const std::vector<std::uint16_t> ports = {0, 28225, 110, 1080};
    const auto found = Locations({"127.0.0.1:5000 3", "TCP 127.0.0.1:5000 4", "127.0.0.1:6000", "127.0.0.1:28225"});
    // Asked over TCP, the answers all become TCP. Port 5000 with rank 4 then repeats the first
    // entry, and 28225 with rank 0 repeats an expanded one, so both drop out and the earlier rank
    // 3 stays.
    EXPECT_EQ(Texts(session::ExpandNearest(Locations({"TCP 127.0.0.1:9000"})[0], found, ports)),
              (std::vector<std::string>{"TCP 127.0.0.1:5000 3", "TCP 127.0.0.1:28225 3", "TCP 127.0.0.1:110 3",
                                        "TCP 127.0.0.1:1080 3", "TCP 127.0.0.1:6000 0"}));
    const auto tcpEntries = session::ExpandNearest(Locations({"TCP 127.0.0.1:9000"})[0], found, ports);
    EXPECT_EQ(tcpEntries[1].text, "127.0.0.1:28225");
    // Asked over UDP, the answers keep their own transport, so TCP 5000 with rank 4 is no
    // duplicate here, and the first entry gains 28225 but neither 110 nor 1080.
    EXPECT_EQ(Texts(session::ExpandNearest(Locations({"127.0.0.1:9000"})[0], found, ports)),
              (std::vector<std::string>{"UDP 127.0.0.1:5000 3", "UDP 127.0.0.1:28225 3", "TCP 127.0.0.1:5000 4",
                                        "UDP 127.0.0.1:6000 0"}));
}

TEST_F(LocateSuperNodeTest, EachPrimaryIsAskedOnEveryPortAndTheErrorsAreListed) {
    ASSERT_TRUE(StartLink());
    m_commands.SetNearest({}, "busy");
    m_thirdCommands.SetNearest({}, "overloaded");
    ConfigurePrimaries({&m_service.TcpAddress(), &m_third.TcpAddress()});
    EXPECT_FALSE(Locate(false));
    const std::string first = PortText(m_service.TcpAddress());
    const std::string third = PortText(m_third.TcpAddress());
    EXPECT_EQ(AskedPorts(), (std::vector<std::string>{first, "28225", "110", "1080", third, "28225", "110", "1080"}));
    // Four attempts at a primary leave one error, under its own port; the eight LogPerformance
    // calls below are two primaries times four ports.
    EXPECT_EQ(m_errors, "127.0.0.1:" + first + ": busy; 127.0.0.2:" + third + ": overloaded");
    EXPECT_TRUE(m_supernodes->GetPrimaryList().empty());
    EXPECT_EQ(m_client.Calls("LogPerformance"), 8u);
}

TEST_F(LocateSuperNodeTest, ThePrimaryThatAnswersGivesTheCurrentSupernodes) {
    ASSERT_TRUE(StartLink());
    // The empty and the repeated entry add nothing to the current list. An answer on the first
    // port ends the search, hence a single LogPerformance call.
    m_thirdCommands.SetNearest({"127.0.0.1:5000", "", "127.0.0.1:5000"});
    ConfigurePrimaries({&m_third.TcpAddress()});
    EXPECT_TRUE(Locate(false));
    EXPECT_EQ(Texts(m_supernodes->GetCurrentList()),
              (std::vector<std::string>{"UDP 127.0.0.1:5000 100", "UDP 127.0.0.1:28225 100"}));
    EXPECT_EQ(m_supernodes->GetPrimaryList().size(), 1u);
    EXPECT_EQ(m_client.Calls("LogPerformance"), 1u);
}

TEST_F(LocateSuperNodeTest, AFirstSignInWithoutCurrentSupernodesSubscribesAtTheNearest) {
    ASSERT_TRUE(StartLink());
    // The third supernode acts as primary and names m_service as nearest, so the subscription must
    // arrive at a different host from the one asked.
    m_thirdCommands.SetNearest({"TCP " + FormatAddress(m_service.TcpAddress(), 0, false, true)});
    ConfigurePrimaries({&m_third.TcpAddress()});
    CNetworkSupernodeSignIn job(&m_client, m_link, true);
    RunJob(job);
    EXPECT_EQ(m_client.Calls("SignInFailed"), 0u);
    EXPECT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
    EXPECT_EQ(Requests("subscribe").size(), 1u);
}

TEST_F(LocateSuperNodeTest, AFirstSignInThatLocatesNoSupernodeReportsTheErrors) {
    ASSERT_TRUE(StartLink());
    m_thirdCommands.SetNearest({}, "busy");
    ConfigurePrimaries({&m_third.TcpAddress()});
    CNetworkSupernodeSignIn job(&m_client, m_link, true);
    RunJob(job);
    const auto [code, text] = m_client.LastArgs<int, std::string>("SignInFailed");
    EXPECT_EQ(code, 9);
    EXPECT_EQ(text, "Failed to locate supernode, error list [127.0.0.2:" + PortText(m_third.TcpAddress()) + ": busy]");
    EXPECT_EQ(m_client.Calls("EndSessionJob"), 1u);
}

}  // namespace
