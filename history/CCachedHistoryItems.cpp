/*
 * Maps history ids to weak references and creates blank items by type number. Ids are lowered on
 * every access, so "AB1" and "ab1" reach the same entry. An entry outlives its item until it is
 * removed, replaced or swept out by RemoveDead.
 */
#include "history/CCachedHistoryItems.h"

#include <iterator>

#include "foundation/vocabulary/AsciiText.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/SharedItemLock.h"

std::shared_ptr<CHistoryItem> CCachedHistoryItems::CreateItemOfType(int type) {
    // There is no default case: a number that matches no kind leaves the switch and yields null.
    switch (static_cast<HistoryItemType>(type)) {
        case HistoryItemType::AudioIn:
            return std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock());
        case HistoryItemType::AudioOut:
            return std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock());
        case HistoryItemType::CallAlert:
            return std::make_shared<CCallAlertHistoryItem>();
        case HistoryItemType::Image:
            return std::make_shared<CHistoryItemImage>();
        case HistoryItemType::Location:
            return std::make_shared<CLocationHistoryItem>();
        case HistoryItemType::ChannelEvent:
            return std::make_shared<CHistoryChannelMgmt>();
        case HistoryItemType::TextMessage:
            return std::make_shared<CTextMessageHistoryItem>();
    }
    return nullptr;
}

std::shared_ptr<CHistoryItem> CCachedHistoryItems::Find(const std::string& historyId) const {
    const auto found = m_items.find(foundation::AsciiLower(historyId));
    // lock() tests and takes ownership in one step, so the item cannot vanish in between; a dead
    // entry gives null.
    return found == m_items.end() ? nullptr : found->second.lock();
}

void CCachedHistoryItems::Put(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        m_items[foundation::AsciiLower(item->GetHistoryId())] = item;
    }
}

void CCachedHistoryItems::Remove(const std::string& historyId) {
    m_items.erase(foundation::AsciiLower(historyId));
}

void CCachedHistoryItems::RemoveDead() {
    for (auto entry = m_items.begin(); entry != m_items.end();) {
        // Erasing invalidates the current iterator, so the loop goes on from the one erase
        // returns.
        entry = entry->second.expired() ? m_items.erase(entry) : std::next(entry);
    }
}

void CCachedHistoryItems::Clear() {
    m_items.clear();
}
