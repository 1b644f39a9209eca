/*
 * Checks which network locations of a contact are filtered out. Ranked builds a location from a
 * rank and a label, and the fixture builds users that share one model lock. The tests first ask
 * ShouldSkipLocation about single locations, then expect OrderLocations to drop the same kind from
 * a list in place.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/LocationFilter.h"
#include "platform/kernel/VirtualClock.h"

namespace {

using namespace BUDDY_;

CNetworkLocation Ranked(int rank, std::string text) {
    CNetworkLocation location;
    location.rank = rank;
    location.text = std::move(text);
    return location;
}

class LocationFilter : public ::testing::Test {
protected:
    std::shared_ptr<CBuddy> User(const std::wstring& name, int status) {
        auto user = std::make_shared<CBuddy>(name, m_lock);
        user->SetStatusInfo(CStatusRecord{L"", status});
        return user;
    }

    plat::ScopedVirtualClock m_clock;
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

TEST_F(LocationFilter, OnlyRank30LocationsOfAnAwakeSingleUserAreKept) {
    const auto online = User(L"jdoe", 2);
    EXPECT_TRUE(ShouldSkipLocation(Ranked(1, "a"), *online));
    EXPECT_FALSE(ShouldSkipLocation(Ranked(30, "b"), *online));
    // On standby, the echo contact and channels keep every location.
    EXPECT_FALSE(ShouldSkipLocation(Ranked(1, "a"), *User(L"sleepy", 1)));
    EXPECT_FALSE(ShouldSkipLocation(Ranked(1, "a"), *User(L"echo", 2)));
    const auto channel = std::make_shared<CChannel>(L"ops", 0, m_lock);
    EXPECT_FALSE(ShouldSkipLocation(Ranked(1, "a"), *channel));
}

TEST_F(LocationFilter, OrderLocationsDropsTheSkippedKeepingTheOrder) {
    // Both survivors have rank 30, so their texts are what shows that the relative order is kept;
    // ranks 2 and 0 fall out and four entries become two.
    std::vector<CNetworkLocation> locations{Ranked(30, "first"), Ranked(2, "dropped"), Ranked(30, "second"),
                                            Ranked(0, "dropped too")};
    OrderLocations(locations, *User(L"jdoe", 3));
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[0].text, "first");
    EXPECT_EQ(locations[1].text, "second");

    // Status 1 is the standby case: neither rank is 30, yet both entries stay.
    std::vector<CNetworkLocation> standby{Ranked(2, "a"), Ranked(3, "b")};
    OrderLocations(standby, *User(L"sleepy", 1));
    EXPECT_EQ(standby.size(), 2u);
}

}  // namespace
