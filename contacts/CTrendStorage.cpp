/*
 * Holds the trending channels in a snapshot that is replaced, not edited: AddTrend and RemoveTrend
 * change a private copy and then swap the pointer, so a reader's vector stays as it was. Ranking
 * order is kept by inserting at the right place, without sorting.
 */
#include "contacts/CTrendStorage.h"

#include <algorithm>

#include "contacts/CChannel.h"

std::shared_ptr<const CTrendSnapshot> CTrendStorage::SetFilter(const std::wstring& text) {
    m_searchText = text;
    if (!m_snapshot || m_searchText.empty()) {
        return m_snapshot;
    }
    auto filtered = std::make_shared<CTrendSnapshot>();
    std::ranges::copy_if(*m_snapshot, std::back_inserter(*filtered),
                         [this](const auto& channel) { return channel->MatchesSearchText(m_searchText); });
    // The filtered list is not stored: m_snapshot stays whole, so the next text searches all
    // channels again.
    return filtered;
}

std::shared_ptr<BUDDY_::CChannel> CTrendStorage::AddTrend(const std::shared_ptr<BUDDY_::CChannel>& channel) {
    if (!channel || !m_snapshot) {
        return nullptr;
    }
    const std::string key = channel->GetKey();
    const auto listed = std::ranges::find_if(*m_snapshot, [&key](const auto& held) { return held->GetKey() == key; });
    if (listed != m_snapshot->end()) {
        return *listed;
    }
    const int ranking = channel->GetTrendRanking();
    auto copy = std::make_shared<CTrendSnapshot>(*m_snapshot);
    // The first lower ranking marks the place: a new 5 in 9, 5, 3 goes before the 3. With none
    // lower, the channel is appended.
    const auto position =
        std::ranges::find_if(*copy, [ranking](const auto& held) { return held->GetTrendRanking() < ranking; });
    copy->insert(position, channel);
    m_snapshot = std::move(copy);
    return channel;
}

bool CTrendStorage::RemoveTrend(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (!item || !m_snapshot) {
        return false;
    }
    const std::string key = item->GetKey();
    auto copy = std::make_shared<CTrendSnapshot>(*m_snapshot);
    // With nothing erased the copy is dropped and the current snapshot stays.
    if (std::erase_if(*copy, [&key](const auto& held) { return held->GetKey() == key; }) == 0) {
        return false;
    }
    m_snapshot = std::move(copy);
    return true;
}

void CTrendStorage::Clear() {
    // Empty rather than null, since AddTrend refuses channels while there is no snapshot.
    m_snapshot = std::make_shared<CTrendSnapshot>();
}
