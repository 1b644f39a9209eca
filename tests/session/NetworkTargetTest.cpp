/*
 * Checks how a connection target turns a contact's known locations into direct candidates, and
 * what it takes over from the contact itself. Udp and Tcp make locations at one fixed address that
 * differ in rank and transport, and Candidates flattens the target's list into texts, so a failed
 * comparison shows the order, the transport and the relayed mark together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/NetworkAddressText.h"
#include "session/CNetworkTarget.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

CNetworkLocation Udp(int rank) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x0a000001);
    address.sin_port = htons(7000);
    CNetworkLocation location = test::UdpLocationOf(address);
    location.rank = rank;
    return location;
}

CNetworkLocation Tcp(int rank) {
    CNetworkLocation location = Udp(rank);
    location.tcp = true;
    return location;
}

// "TCP 10.0.0.1:7000 20 relayed" for each candidate, in order.
std::vector<std::string> Candidates(const CNetworkTarget& target) {
    std::vector<std::string> texts;
    for (const DirectCandidate& candidate : target.GetLocations()) {
        const CNetworkLocation& l = candidate.location;
        texts.push_back(FormatAddress(l.address, l.rank, l.tcp, false) + (l.relayed ? " relayed" : ""));
    }
    return texts;
}

// A UDP location gives a UDP candidate when UDP is allowed, and a relayed TCP one at the same
// address when its rank is above 10: rank 10 gives none, rank 11 does. So rank 10 without UDP
// leaves no candidate at all. A TCP location gives itself, not relayed.
TEST(NetworkTargetTest, LocationsBecomeCandidatesAsUdpIsAllowed) {
    struct Case {
        const char* name;
        CNetworkLocation location;
        bool includeUdp;
        std::vector<std::string> candidates;
    };
    const std::vector<Case> cases = {
        {"UDP of rank 20 with UDP", Udp(20), true, {"UDP 10.0.0.1:7000 20", "TCP 10.0.0.1:7000 20 relayed"}},
        {"UDP of rank 20 without UDP", Udp(20), false, {"TCP 10.0.0.1:7000 20 relayed"}},
        {"UDP of rank 10 with UDP", Udp(10), true, {"UDP 10.0.0.1:7000 10"}},
        {"UDP of rank 11 with UDP", Udp(11), true, {"UDP 10.0.0.1:7000 11", "TCP 10.0.0.1:7000 11 relayed"}},
        {"UDP of rank 10 without UDP", Udp(10), false, {}},
        {"TCP of rank 20 without UDP", Tcp(20), false, {"TCP 10.0.0.1:7000 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CNetworkTarget target(CNetworkTarget::kInitial, nullptr, {c.location}, c.includeUdp);
        EXPECT_EQ(Candidates(target), c.candidates);
        for (const DirectCandidate& candidate : target.GetLocations()) {
            EXPECT_EQ(candidate.state, DirectCandidate::kNew);
        }
    }
}

TEST(NetworkTargetTest, KeepsTheContactsStatusAndTheFirstUsableAddress) {
    auto contact = std::make_shared<BUDDY_::CBuddy>(L"bob", std::make_shared<THREAD_MISC::CLock>());
    contact->SetStatusInfo({L"out", 4});
    CNetworkTarget target(CNetworkTarget::kInitial, contact, {}, true);
    EXPECT_EQ(target.GetStatusInfo().code, 4);
    EXPECT_EQ(target.GetStatusInfo().text, L"out");

    // The default location is not taken as an address, so the place is still free for the UDP one
    // of rank 5. The TCP one then comes too late, even with its higher rank.
    target.SetAddressIfUnset(CNetworkLocation{});
    target.SetAddressIfUnset(Udp(5));
    target.SetAddressIfUnset(Tcp(20));
    EXPECT_FALSE(target.GetAddress().tcp);
    EXPECT_EQ(target.GetAddress().rank, 5);
}

}  // namespace
