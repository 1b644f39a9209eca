/*
 * Tests the two supernode lists of CSnManager: the current one, set from locations, and the
 * primary one, resolved from the configured hosts. No real name lookup is needed, since the
 * fixture installs its own table of addresses. Configured hosts reach the manager through the
 * client's GetServers, so Configure has to come before ResolveAddresses. Lists are compared as
 * text, which checks order, transport, address, port, rank and host text together.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "net/CServers.h"
#include "platform/net/AddressResolution.h"
#include "session/CSnManager.h"
#include "tests/support/RecordingClient.h"

namespace {

CNetworkLocation Location(const std::string& address, std::uint16_t port, bool tcp = false, int rank = 0) {
    CNetworkLocation location;
    location.text = address + ":" + std::to_string(port);
    location.address.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &location.address.sin_addr);
    location.address.sin_port = htons(port);
    location.tcp = tcp;
    location.rank = rank;
    return location;
}

// "TCP a.b.c.d:port rank (text)", enough to tell every field a test sets apart.
std::string Describe(const CNetworkLocation& location) {
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &location.address.sin_addr, address, sizeof address);
    return std::string(location.tcp ? "TCP " : "UDP ") + address + ":" +
           std::to_string(ntohs(location.address.sin_port)) + " " + std::to_string(location.rank) + " (" +
           location.text + ")";
}

// The supernode lists, resolved through a table that knows "sn1.test" (10.0.0.1) and "sn2.test" (10.0.0.2) and
// nothing else, configured with the supernodes a case gives.
class SnManagerTest : public ::testing::Test {
protected:
    SnManagerTest() {
        m_resolver.Add("sn1.test", "10.0.0.1");
        m_resolver.Add("sn2.test", "10.0.0.2");
    }

    // Takes the inside of a JSON array, so the caller writes the quotes and commas, as in
    // "sn1.test","sn2.test" with each name quoted.
    void Configure(const std::string& supernodes) {
        m_client.SetResult("GetServers", std::make_shared<CServers>(&m_log, R"({"supernodes":[)" + supernodes + "]}"));
    }

    std::vector<std::string> PrimaryEntries() const { return Described(m_manager.GetPrimaryList()); }
    std::vector<std::string> CurrentEntries() const { return Described(m_manager.GetCurrentList()); }

    static std::vector<std::string> Described(const std::vector<CNetworkLocation>& locations) {
        std::vector<std::string> entries;
        for (const CNetworkLocation& location : locations) {
            entries.push_back(Describe(location));
        }
        return entries;
    }

    plat::ScopedAddressResolver m_resolver;
    // Declared before m_client, which holds the CServers objects that were given a pointer to this
    // log, so the log is destroyed after them.
    CLogger m_log;
    test::RecordingClient m_client;
    CSnManager m_manager;
};

// One row of the table: act is run on cleared lists, and then both lists must match in content and
// order.
struct ListCase {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> current;
    std::vector<std::string> primary;
};

TEST_F(SnManagerTest, EachEdgeCaseLeavesTheListsItSays) {
    // The two differ in rank only, 5 against 20. Both ranks are replaced by 100 when the list is
    // set, so rank does not make them different supernodes.
    const auto snA = Location("10.0.0.7", 5000, false, 5);
    const auto snARanked = Location("10.0.0.7", 5000, false, 20);
    // Same address and port as udp below; only the transport differs.
    const auto tcp = Location("10.0.0.8", 6000, true);
    const auto udp = Location("10.0.0.8", 6000, false);
    const std::vector<ListCase> cases = {
        {"the same supernode twice is listed once, ranked 100",
         [&] {
             m_manager.SetSupernodes({snA, snARanked});
         },
         {"UDP 10.0.0.7:5000 100 (10.0.0.7:5000)"},
         {}},
        {"a TCP and a UDP location at one address and port are both listed",
         [&] {
             m_manager.SetSupernodes({tcp, udp});
         },
         {"TCP 10.0.0.8:6000 100 (10.0.0.8:6000)", "UDP 10.0.0.8:6000 100 (10.0.0.8:6000)"},
         {}},
        {"removing the current UDP location leaves the TCP one",
         [&] {
             m_manager.SetSupernodes({tcp, udp});
             // Matches the transport as well as the address, so the TCP entry at the same address
             // and port stays.
             m_manager.RemoveCurrentAddress(udp);
         },
         {"TCP 10.0.0.8:6000 100 (10.0.0.8:6000)"},
         {}},
        {"removing the address of either removes both",
         [&] {
             m_manager.SetSupernodes({tcp, udp, snA});
             m_manager.RemoveAddress(udp);
         },
         {"UDP 10.0.0.7:5000 100 (10.0.0.7:5000)"},
         {}},
        {"locations without a port or an address are skipped",
         [&] {
             // The first location lacks a port and the second an address; either is enough to
             // leave it out.
             m_manager.SetSupernodes({Location("10.0.0.9", 0), Location("0.0.0.0", 80)});
         },
         {},
         {}},
        {"a configured host that does not resolve is left out",
         [&] {
             // The port written after the host is used, here 1234, and stays part of the entry's
             // text.
             Configure(R"("sn1.test:1234","unknown.test")");
             m_manager.ResolveAddresses(&m_client, false);
         },
         {},
         {"UDP 10.0.0.1:1234 100 (sn1.test:1234)"}},
        {"with keep-unresolved it is listed with a zero address and its host text",
         [&] {
             // The unresolved host keeps its place in the list with address and port both zero, so
             // its text is all that identifies it.
             Configure(R"("sn1.test:1234","unknown.test")");
             m_manager.ResolveAddresses(&m_client, true);
         },
         {},
         {"UDP 10.0.0.1:1234 100 (sn1.test:1234)", "UDP 0.0.0.0:0 100 (unknown.test)"}},
        {"a configured entry without a port resolves on 28225",
         [&] {
             Configure(R"("sn2.test")");
             m_manager.ResolveAddresses(&m_client, false);
         },
         {},
         {"UDP 10.0.0.2:28225 100 (sn2.test)"}},
        {"resolving a second time adds nothing",
         [&] {
             Configure(R"("sn1.test","sn2.test","unknown.test","other.test")");
             m_manager.ResolveAddresses(&m_client, true);
             m_manager.ResolveAddresses(&m_client, true);
         },
         {},
         {"UDP 10.0.0.1:28225 100 (sn1.test)", "UDP 10.0.0.2:28225 100 (sn2.test)", "UDP 0.0.0.0:0 100 (unknown.test)",
          "UDP 0.0.0.0:0 100 (other.test)"}},
    };
    for (const ListCase& listCase : cases) {
        SCOPED_TRACE(listCase.name);
        // The cases share one manager, so entries left by the one before would show up in the next
        // comparison.
        m_manager.Clear();
        listCase.act();
        EXPECT_EQ(CurrentEntries(), listCase.current);
        EXPECT_EQ(PrimaryEntries(), listCase.primary);
    }
}

TEST_F(SnManagerTest, RemovingOneUnresolvedHostKeepsTheOthers) {
    Configure(R"("unknown.test","sn1.test","other.test")");
    m_manager.ResolveAddresses(&m_client, true);

    CNetworkLocation unresolved;
    // The getter gives the first entry, which is an unresolved one because the configuration names
    // it first.
    ASSERT_TRUE(m_manager.GetPrimaryAddress(unresolved));
    ASSERT_EQ(unresolved.text, "unknown.test");
    m_manager.RemoveAddress(unresolved);

    EXPECT_EQ(PrimaryEntries(),
              (std::vector<std::string>{"UDP 10.0.0.1:28225 100 (sn1.test)", "UDP 0.0.0.0:0 100 (other.test)"}));
}

TEST_F(SnManagerTest, GettersGiveTheFirstEntriesAndFalseForEmptyLists) {
    CNetworkLocation location;
    EXPECT_FALSE(m_manager.GetCurrentAddress(location));
    EXPECT_FALSE(m_manager.GetPrimaryAddress(location));

    // Names sn2 before sn1, the reverse of the resolver's table, so the result shows that the
    // configured order decides which comes first.
    Configure(R"("sn2.test","sn1.test")");
    m_manager.ResolveAddresses(&m_client, false);
    m_manager.SetSupernodes({Location("10.0.0.5", 80), Location("10.0.0.6", 80)});
    ASSERT_TRUE(m_manager.GetCurrentAddress(location));
    EXPECT_EQ(Describe(location), "UDP 10.0.0.5:80 100 (10.0.0.5:80)");
    ASSERT_TRUE(m_manager.GetPrimaryAddress(location));
    EXPECT_EQ(Describe(location), "UDP 10.0.0.2:28225 100 (sn2.test)");
}

}  // namespace
