/*
 * Exercises how a contact keeps its network locations: one primary location beside a stored list.
 * Location builds the inputs and Ranks reduces a list to its ranks, so that order and content
 * compare in one line. The tests add, replace and clear locations and ask which one is reliable
 * enough to use; the fixture's sink collects log lines so that refusals can be counted by reason.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/CLogger.h"
#include "tests/support/LogSink.h"

namespace {

using namespace BUDDY_;

CNetworkLocation Location(const char* ip, std::uint16_t port, int rank, bool tcp = false) {
    CNetworkLocation location;
    location.address.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &location.address.sin_addr);
    location.address.sin_port = htons(port);
    location.rank = rank;
    location.tcp = tcp;
    location.text = std::string(ip) + ":" + std::to_string(port);
    return location;
}

std::vector<int> Ranks(const std::vector<CNetworkLocation>& locations) {
    std::vector<int> ranks;
    for (const auto& location : locations) {
        ranks.push_back(location.rank);
    }
    return ranks;
}

class Locations : public ::testing::Test {
protected:
    Locations() { m_logger.AddDevice(m_sink); }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    std::shared_ptr<CBuddy> m_buddy = std::make_shared<CBuddy>(L"ann", std::make_shared<THREAD_MISC::CLock>());
};

TEST_F(Locations, AddedLocationsBecomePrimaryAndMoveToTheFront) {
    m_buddy->AddLocation(Location("10.0.0.1", 1000, 1));
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{1}));
    m_buddy->AddLocation(Location("10.0.0.2", 1000, 2));
    m_buddy->AddLocation(Location("10.0.0.3", 1000, 3));
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{3, 2, 1}));
    // Equal by TCP flag, address and port, whatever the rank.
    m_buddy->AddLocation(Location("10.0.0.1", 1000, 9));
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{9, 3, 2}));
    // The equal entry is already in front, so the list keeps its rank 9 while the primary takes
    // the new rank 8.
    m_buddy->AddLocation(Location("10.0.0.1", 1000, 8));
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{9, 3, 2}));
    EXPECT_EQ(m_buddy->GetPrimaryLocation().rank, 8);
    m_buddy->AddLocation(Location("10.0.0.1", 1000, 7, true));
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{7, 9, 3, 2}));
    EXPECT_TRUE(m_buddy->HasLocation());
}

TEST_F(Locations, SetLocationsSortsByWeightAndForgetsAPrimaryNoneEquals) {
    m_buddy->AddLocation(Location("10.0.0.9", 1000, 5));
    m_buddy->SetLocations({Location("10.0.0.1", 1, 30), Location("10.0.0.2", 1, -1), Location("10.0.0.9", 1000, 4)});
    EXPECT_EQ(Ranks(m_buddy->GetLocations()), (std::vector<int>{-1, 4, 30}));
    EXPECT_TRUE(m_buddy->HasLocation());
    m_buddy->SetLocations({Location("10.0.0.1", 1, 30)});
    EXPECT_FALSE(m_buddy->HasLocation());
}

TEST_F(Locations, OnlyTcpOrHeavyPrimaryLocationsAreReliable) {
    struct Case {
        CNetworkLocation location;
        bool anyWeight;
        bool reliable;
    };
    const Case cases[] = {
        {Location("10.0.0.1", 1000, 10), false, false},     {Location("10.0.0.1", 1000, 11), false, true},
        {Location("10.0.0.1", 1000, 0, true), false, true}, {Location("10.0.0.1", 1000, 0), true, true},
        {Location("10.0.0.1", 0, 40, true), true, false},   {Location("0.0.0.0", 1000, 40, true), true, false},
    };
    for (const Case& c : cases) {
        m_buddy->SetConnectionAddress(c.location);
        CNetworkLocation chosen;
        EXPECT_EQ(GetReliableAddress(*m_buddy, chosen, c.anyWeight), c.reliable) << c.location.text;
        // IsReliable takes no anyWeight, so UDP of rank 0 passes the check above when any weight
        // will do but fails here. For UDP the limit lies between ranks 10 and 11.
        EXPECT_EQ(m_buddy->IsReliable(), c.reliable && (c.location.tcp || c.location.rank > 10)) << c.location.text;
        if (c.reliable) {
            EXPECT_EQ(chosen.rank, c.location.rank);
        }
    }
    EXPECT_EQ(m_sink->Count(L"GetReliableAddress: unreliable UDP location rejected"), 1u);
    EXPECT_EQ(m_sink->Count(L"GetReliableAddress: unavailable"), 2u);
}

TEST_F(Locations, TheLockedFormAlsoTriesTheStoredLocationsInOrder) {
    m_buddy->SetLocations({Location("10.0.0.1", 1, 2), Location("10.0.0.2", 1, 20), Location("10.0.0.3", 1, 30)});
    CNetworkLocation chosen;
    // The first stored location that qualifies wins, not the heaviest: rank 2 is passed over and
    // 20 is taken before 30.
    EXPECT_TRUE(m_buddy->GetReliableAddressLocked(chosen, false));
    EXPECT_EQ(chosen.rank, 20);
    EXPECT_TRUE(m_buddy->GetReliableAddressLocked(chosen, true));
    EXPECT_EQ(chosen.rank, 2);
    // No primary was set here, and this form does not fall back to the list, so it fails even with
    // any weight allowed.
    EXPECT_FALSE(m_buddy->GetReliableAddress(chosen, true));
}

TEST_F(Locations, ClearingAReliablePrimaryEmptiesTheWholeRecord) {
    m_buddy->SetConnectionAddress(Location("10.0.0.1", 1000, 5));
    // UDP of rank 5 is not reliable, so the call reports false; over TCP the same rank is enough.
    EXPECT_FALSE(m_buddy->ClearReliableLocation());
    m_buddy->SetConnectionAddress(Location("10.0.0.1", 1000, 5, true));
    EXPECT_TRUE(m_buddy->ClearReliableLocation());
    const CNetworkLocation cleared = m_buddy->GetPrimaryLocation();
    EXPECT_EQ(cleared.text, "");
    EXPECT_EQ(cleared.address.sin_port, 0);
    EXPECT_EQ(cleared.rank, 0);
    EXPECT_FALSE(cleared.tcp);
}

}  // namespace
