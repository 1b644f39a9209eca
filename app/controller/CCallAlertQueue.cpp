#include "app/controller/CCallAlertQueue.h"

#include <algorithm>

#include "contacts/CItem.h"
#include "history/CHistoryItem.h"

std::shared_ptr<CCallAlertQueue::Entry> CCallAlertQueue::Add(const ReceivedCallAlert& alert, int repeatLimit) {
    std::lock_guard guard(m_lock);
    const auto found = FindLocked(alert.contact);
    if (found == m_entries.end()) {
        auto entry = std::make_shared<Entry>();
        entry->alert = alert;
        entry->repeatLimit = repeatLimit;
        m_entries.push_back(entry);
        return entry;
    }
    const std::shared_ptr<Entry>& entry = *found;
    ReceivedCallAlert renewed = alert;
    renewed.sentTime = entry->alert.sentTime;
    if (renewed.text.empty()) {
        renewed.text = entry->alert.text;
    }
    entry->alert = std::move(renewed);
    entry->repeatLimit = repeatLimit;
    return entry;
}

void CCallAlertQueue::Attach(const std::shared_ptr<Entry>& entry, std::shared_ptr<CHistoryItem> historyItem) {
    std::lock_guard guard(m_lock);
    entry->historyItem = std::move(historyItem);
}

void CCallAlertQueue::Remove(const std::shared_ptr<Entry>& entry) {
    std::lock_guard guard(m_lock);
    std::erase(m_entries, entry);
}

void CCallAlertQueue::RemoveContact(const std::shared_ptr<BUDDY_::CItem>& contact) {
    std::lock_guard guard(m_lock);
    const auto found = FindLocked(contact);
    if (found != m_entries.end()) {
        m_entries.erase(found);
    }
}

std::vector<std::shared_ptr<CCallAlertQueue::Entry>>::const_iterator CCallAlertQueue::FindLocked(
    const std::shared_ptr<BUDDY_::CItem>& contact) const {
    const std::string key = contact ? contact->GetKey() : std::string();
    return std::find_if(m_entries.begin(), m_entries.end(), [&key](const std::shared_ptr<Entry>& entry) {
        return (entry->alert.contact ? entry->alert.contact->GetKey() : std::string()) == key;
    });
}
