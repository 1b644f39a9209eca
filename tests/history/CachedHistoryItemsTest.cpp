/*
 * Checks the factory that turns a stored type number into a history item and the cache that finds
 * items by id. The cache does not keep an item alive: a lookup succeeds only while someone else
 * owns the item, and the entry of a dead one remains until RemoveDead clears it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCachedHistoryItems.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"

namespace {

// The cast yields null both for a missing item and for one of another class, so one comparison
// covers both. The numbers 0 and 8 lie just outside the known range of 1 to 7.
TEST(CachedHistoryItems, MakesAnItemOfEachKnownTypeAndNothingElse) {
    EXPECT_NE(std::dynamic_pointer_cast<CAudioInHistoryItem>(CCachedHistoryItems::CreateItemOfType(1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CAudioOutHistoryItem>(CCachedHistoryItems::CreateItemOfType(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CCallAlertHistoryItem>(CCachedHistoryItems::CreateItemOfType(3)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CHistoryItemImage>(CCachedHistoryItems::CreateItemOfType(4)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CLocationHistoryItem>(CCachedHistoryItems::CreateItemOfType(5)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CHistoryChannelMgmt>(CCachedHistoryItems::CreateItemOfType(6)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CTextMessageHistoryItem>(CCachedHistoryItems::CreateItemOfType(7)), nullptr);
    for (int type : {0, -1, 8, 1000}) {
        EXPECT_EQ(CCachedHistoryItems::CreateItemOfType(type), nullptr) << type;
    }
}

// Ids compare as the database compares them: ASCII letters without regard to case.
TEST(CachedHistoryItems, KeepsLiveItemsByTheirIdIgnoringCaseAndForgetsDeadOnes) {
    CCachedHistoryItems cache;
    auto item = CCachedHistoryItems::CreateItemOfType(7);
    // The id must be set before Put, which receives nothing but the item to file it under.
    ASSERT_TRUE(item->SetHistoryId("AbCdEf0123456789"));
    cache.Put(item);
    EXPECT_EQ(cache.Find("abcdef0123456789"), item);
    EXPECT_EQ(cache.Find("ABCDEF0123456789"), item);
    // One character short, so a prefix is not enough to match.
    EXPECT_EQ(cache.Find("abcdef012345678"), nullptr);

    auto other = CCachedHistoryItems::CreateItemOfType(7);
    ASSERT_TRUE(other->SetHistoryId("0000000000000000"));
    cache.Put(other);
    // This drops the last owner. Find returns null at once, yet Size still counts 2 until
    // RemoveDead brings it down to 1.
    other.reset();
    EXPECT_EQ(cache.Find("0000000000000000"), nullptr);
    EXPECT_EQ(cache.Size(), 2u);
    cache.RemoveDead();
    EXPECT_EQ(cache.Size(), 1u);
    cache.Remove("ABCDEF0123456789");
    EXPECT_EQ(cache.Find("abcdef0123456789"), nullptr);
    // Only the test's own pointer is left, so neither the lookups nor the cache hold on to the
    // item.
    EXPECT_EQ(item.use_count(), 1);
}

}  // namespace
