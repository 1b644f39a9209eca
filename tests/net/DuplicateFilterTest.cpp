/*
 * Checks a filter that remembers pairs of connection id and request id for a limited time. Admit
 * enters a pair or refuses a repeat, Contains looks without entering, Prune drops what is too old,
 * and NextExpiry tells when Prune next has something to drop. Ticks are passed in by the caller,
 * so the tests reach the exact limit without waiting, and each case starts with a filter of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/CDuplicateFilter.h"
#include "net/DueTicks.h"

namespace {

constexpr std::uint64_t kStart = 1000000;

TEST(LinkDuplicateFilter, APairIsADuplicateInAnyLetterCaseAndOnlyWhenBothIdsMatch) {
    struct Case {
        const char* what;
        std::string cid;
        std::string rid;
        std::string againCid;
        std::string againRid;
        bool duplicate;
    };
    // An empty id is compared like any other value and does not act as a wildcard. "r1" against
    // "r12" rules out a match by prefix, and the swapped pair rules out a match that ignores which
    // id is which.
    const Case cases[] = {
        {"the same pair", "c1", "r1", "c1", "r1", true},
        {"the connection id in another case", "AbC", "r1", "aBc", "r1", true},
        {"the request id in another case", "c1", "DeadBeef", "c1", "dEADbEEF", true},
        {"both in another case", "ab12cd", "EF34", "AB12CD", "ef34", true},
        {"an empty request id twice", "c1", "", "c1", "", true},
        {"an empty connection id twice", "", "r1", "", "r1", true},
        {"another request id", "c1", "r1", "c1", "r2", false},
        {"another connection id", "c1", "r1", "c2", "r1", false},
        {"a longer request id", "c1", "r1", "c1", "r12", false},
        {"an empty request id, then one", "c1", "", "c1", "r1", false},
        {"a request id, then an empty one", "c1", "r1", "c1", "", false},
        {"an empty connection id, then one", "", "r1", "c1", "r1", false},
        {"the ids swapped", "a", "b", "b", "a", false},
    };
    for (const auto& c : cases) {
        CDuplicateFilter filter;
        EXPECT_TRUE(filter.Admit(kStart, c.cid, c.rid)) << c.what;
        // Contains has to be asked before the second Admit: that call enters a new pair, after
        // which Contains would be true for every row.
        EXPECT_EQ(filter.Contains(c.againCid, c.againRid), c.duplicate) << c.what;
        EXPECT_EQ(filter.Admit(kStart + 1, c.againCid, c.againRid), !c.duplicate) << c.what;
    }
}

TEST(LinkDuplicateFilter, EntriesLeaveFromTheFrontOnceMoreThanThirtySecondsOld) {
    CDuplicateFilter filter;
    ASSERT_TRUE(filter.Admit(kStart, "c1", "r1"));
    ASSERT_TRUE(filter.Admit(kStart + 10000, "c2", "r2"));

    // At an age of exactly 30000 the entry stays; one tick later it goes.
    filter.Prune(kStart + 30000);
    EXPECT_TRUE(filter.Contains("c1", "r1"));
    filter.Prune(kStart + 30001);
    EXPECT_FALSE(filter.Contains("c1", "r1"));
    EXPECT_TRUE(filter.Contains("c2", "r2"));
    EXPECT_TRUE(filter.Admit(kStart + 30001, "C1", "R1"));

    // c2, entered at +10000, is now 30001 old and leaves. The c1 entered again at +30001 is only
    // 10000 old and stays.
    filter.Prune(kStart + 40001);
    EXPECT_FALSE(filter.Contains("c2", "r2"));
    EXPECT_TRUE(filter.Contains("c1", "r1"));
}

TEST(LinkDuplicateFilter, TheNextExpiryIsThatOfTheOldestEntry) {
    CDuplicateFilter filter;
    EXPECT_EQ(filter.NextExpiry(), net::kNeverDue);
    ASSERT_TRUE(filter.Admit(kStart, "c1", "r1"));
    ASSERT_TRUE(filter.Admit(kStart + 10000, "c2", "r2"));
    // The expiry is the first tick at which Prune removes the entry, hence 30001 after its arrival
    // and not 30000.
    EXPECT_EQ(filter.NextExpiry(), kStart + 30001);
    filter.Prune(kStart + 30001);
    EXPECT_EQ(filter.NextExpiry(), kStart + 40001);
    filter.Prune(kStart + 40001);
    EXPECT_EQ(filter.NextExpiry(), net::kNeverDue);
}

// A repeated pair is not entered again, so its window runs from its first arrival.
TEST(LinkDuplicateFilter, ARepeatDoesNotProlongTheWindow) {
    CDuplicateFilter filter;
    ASSERT_TRUE(filter.Admit(kStart, "c1", "r1"));
    EXPECT_FALSE(filter.Admit(kStart + 20000, "c1", "r1"));
    // Had the refused Admit renewed the entry, it would be only 10001 old here and the last Admit
    // would fail.
    filter.Prune(kStart + 30001);
    EXPECT_TRUE(filter.Admit(kStart + 30001, "c1", "r1"));
}

TEST(LinkDuplicateFilter, ClearForgetsEverything) {
    CDuplicateFilter filter;
    ASSERT_TRUE(filter.Admit(kStart, "c1", "r1"));
    filter.Clear();
    EXPECT_FALSE(filter.Contains("c1", "r1"));
    EXPECT_TRUE(filter.Admit(kStart, "c1", "r1"));
}

}  // namespace
