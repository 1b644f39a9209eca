/*
 * Checks the store of trend channels: it keeps them by falling ranking, knows them by key, and
 * hands out shared snapshots filtered by a search text. SetFilter both sets the text and returns
 * the matching snapshot, so the tests use it as their way to read the store. Clear has to come
 * first, because until then the store keeps nothing and SetFilter returns null. A snapshot already
 * handed out does not change when the store does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CChannel.h"
#include "contacts/CTrendStorage.h"

namespace {

using namespace BUDDY_;

class TrendStorage : public ::testing::Test {
protected:
    std::shared_ptr<CChannel> Channel(const std::wstring& name, int ranking) {
        auto channel = std::make_shared<CChannel>(name, 0, m_lock);
        channel->SetTrendRanking(ranking);
        return channel;
    }

    static std::vector<std::wstring> Names(const std::shared_ptr<const CTrendSnapshot>& snapshot) {
        std::vector<std::wstring> names;
        for (const auto& channel : *snapshot) {
            names.push_back(channel->GetName());
        }
        return names;
    }

    // One lock is shared by the channels this fixture makes.
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    CTrendStorage m_storage;
};

TEST_F(TrendStorage, NothingIsKeptBeforeTheFirstList) {
    EXPECT_EQ(m_storage.AddTrend(Channel(L"a", 1)), nullptr);
    // Null here means that there is no list yet, which differs from the empty snapshot returned
    // after Clear.
    EXPECT_EQ(m_storage.SetFilter(L""), nullptr);
    EXPECT_EQ(m_storage.SetFilter(L"a"), nullptr);
    EXPECT_FALSE(m_storage.RemoveTrend(Channel(L"a", 1)));
    EXPECT_EQ(m_storage.AddTrend(nullptr), nullptr);
}

TEST_F(TrendStorage, EqualRankingsKeepTheirArrivalOrder) {
    m_storage.Clear();
    m_storage.AddTrend(Channel(L"five", 5));
    m_storage.AddTrend(Channel(L"three-a", 3));
    m_storage.AddTrend(Channel(L"three-b", 3));
    m_storage.AddTrend(Channel(L"three-c", 3));
    m_storage.AddTrend(Channel(L"four", 4));
    m_storage.AddTrend(Channel(L"nine", 9));
    m_storage.AddTrend(Channel(L"zero", 0));
    // An empty text lets all through. The ranking falls from 9 to 0, and the three channels ranked
    // 3 stay in the order they were added.
    EXPECT_EQ(Names(m_storage.SetFilter(L"")),
              (std::vector<std::wstring>{L"nine", L"five", L"four", L"three-a", L"three-b", L"three-c", L"zero"}));
}

TEST_F(TrendStorage, AListedKeyReturnsTheListedChannelAndChangesNothing) {
    m_storage.Clear();
    const auto first = Channel(L"Ops", 1);
    m_storage.AddTrend(first);
    const auto before = m_storage.SetFilter(L"");
    // The key ignores case, so "ops" counts as already listed; the ranking of 9 on the new object
    // is not taken over.
    EXPECT_EQ(m_storage.AddTrend(Channel(L"ops", 9)), first);
    // This compares pointers: the same snapshot object comes back, so none was rebuilt for the
    // refused addition.
    EXPECT_EQ(m_storage.SetFilter(L""), before);
    EXPECT_EQ(before->size(), 1u);
}

TEST_F(TrendStorage, SnapshotsNeverChangeUnderTheirReaders) {
    m_storage.Clear();
    m_storage.AddTrend(Channel(L"a", 2));
    const auto held = m_storage.SetFilter(L"");
    m_storage.AddTrend(Channel(L"b", 1));
    // Removal goes by key, so another object with other case and ranking removes "a"; the second
    // call finds nothing left.
    EXPECT_TRUE(m_storage.RemoveTrend(Channel(L"A", 0)));
    EXPECT_FALSE(m_storage.RemoveTrend(Channel(L"a", 0)));
    EXPECT_EQ(Names(held), (std::vector<std::wstring>{L"a"}));
    EXPECT_EQ(Names(m_storage.SetFilter(L"")), (std::vector<std::wstring>{L"b"}));
    m_storage.Clear();
    // After Clear the snapshot is empty but not null.
    EXPECT_TRUE(m_storage.SetFilter(L"")->empty());
}

TEST_F(TrendStorage, TheFilterStaysActiveWhenAskedAgainWithTheSameText) {
    m_storage.Clear();
    m_storage.AddTrend(Channel(L"fire-ops", 3));
    m_storage.AddTrend(Channel(L"police", 2));
    m_storage.AddTrend(Channel(L"fire-training", 1));
    EXPECT_EQ(Names(m_storage.SetFilter(L"fire")), (std::vector<std::wstring>{L"fire-ops", L"fire-training"}));
    // After a change the list asks again with the current text; the answer is still filtered.
    m_storage.RemoveTrend(Channel(L"fire-ops", 0));
    EXPECT_EQ(Names(m_storage.SetFilter(m_storage.GetSearchText())), (std::vector<std::wstring>{L"fire-training"}));
    EXPECT_EQ(Names(m_storage.SetFilter(L"")), (std::vector<std::wstring>{L"police", L"fire-training"}));
    // The star stands for any run of characters: "police" has an "e" after its "p", while
    // "fire-ops" has none.
    EXPECT_EQ(Names(m_storage.SetFilter(L"p*e")), (std::vector<std::wstring>{L"police"}));
}

}  // namespace
