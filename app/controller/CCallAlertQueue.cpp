/*
 * Keeps the received alerts in a list sorted by received time, and beside it a map from each
 * contact's key to the alert added last. Add uses the map to refuse repeats and the list to
 * replace an older alert with the same text. The removing methods differ in which of the two they
 * touch, and that decides whether a later alert still counts as a repeat. Helpers ending in Locked
 * expect the caller to hold m_lock, which is not recursive. Contact keys are fetched before the
 * lock is taken.
 */
#include "app/controller/CCallAlertQueue.h"

#include <algorithm>
#include <set>

#include "contacts/CItem.h"

namespace {

// A minute in file-time units.
constexpr std::uint64_t kRepeatInterval = 600000000;

}  // namespace

std::shared_ptr<CAlert> CCallAlertQueue::Add(const std::shared_ptr<BUDDY_::CItem>& contact,
                                             const std::wstring& authorName, const std::wstring& text, int id,
                                             plat::FILETIME sentTime, plat::FILETIME receivedTime, int level,
                                             int maxShowings, const std::string& eid, const std::string& uid,
                                             const std::string& emergencyId) {
    if (!contact) {
        return nullptr;
    }
    // Made before the lock, since its constructor asks the contact for the key; when the alert
    // turns out to be a repeat the object is simply thrown away.
    auto alert = std::make_shared<CAlert>(CAlert::Fields{contact, authorName, text, id, sentTime, receivedTime, level,
                                                         maxShowings, eid, uid, emergencyId});
    std::lock_guard guard(m_lock);
    if (IsRepeatLocked(alert->GetContactKey(), text, sentTime)) {
        return nullptr;
    }
    // The repeat check sees the contact's last alert only. With texts A, B, A the second A is
    // compared with B and passes, and the older A is taken out here.
    if (m_oneEntryPerText) {
        EraseFirstLocked(alert->GetContactKey(), text);
    }
    InsertLocked(alert);
    // Latest means added last, even when an earlier received time puts the alert further down the
    // list.
    m_latest[alert->GetContactKey()] = alert;
    return alert;
}

// The contact's latest alert with the same text still pending, or received less than a minute before this one.
bool CCallAlertQueue::IsRepeatLocked(const std::string& key, const std::wstring& text, plat::FILETIME sentTime) const {
    const auto found = m_latest.find(key);
    if (found == m_latest.end() || found->second->GetText() != text) {
        return false;
    }
    const CAlert& latest = *found->second;
    // The new alert's sent time is measured against the latest one's received time. If that was T
    // and the alert is no longer pending, one sent at T + 300000000 (30 seconds) is a repeat and
    // one sent at T + 600000000 is not. A latest alert without a limit blocks its text for as long
    // as the map holds it.
    return latest.IsPending() || sentTime.value < latest.GetReceivedTime().value + kRepeatInterval;
}

void CCallAlertQueue::EraseFirstLocked(const std::string& key, const std::wstring& text) {
    const auto found = std::find_if(m_alerts.begin(), m_alerts.end(), [&](const std::shared_ptr<CAlert>& alert) {
        return alert->GetContactKey() == key && alert->GetText() == text;
    });
    if (found != m_alerts.end()) {
        m_alerts.erase(found);
    }
}

// After every alert received at the same time or later.
void CCallAlertQueue::InsertLocked(const std::shared_ptr<CAlert>& alert) {
    // The list runs from newest to oldest, so the comparison is turned round: times 30, 20, 10 and
    // a new 20 give 30, 20, new 20, 10. The search needs a sorted list, which holds because
    // received times never change and alerts are inserted nowhere else.
    const auto at = std::upper_bound(m_alerts.begin(), m_alerts.end(), alert,
                                     [](const std::shared_ptr<CAlert>& added, const std::shared_ptr<CAlert>& listed) {
                                         return added->GetReceivedTime().value > listed->GetReceivedTime().value;
                                     });
    m_alerts.insert(at, alert);
}

int CCallAlertQueue::GetCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_alerts.size());
}

std::shared_ptr<CAlert> CCallAlertQueue::GetAt(int index) const {
    std::lock_guard guard(m_lock);
    // Another thread may remove alerts after the caller read GetCount, so an index that was in
    // range can be past the end by now.
    if (index < 0 || static_cast<std::size_t>(index) >= m_alerts.size()) {
        return nullptr;
    }
    return m_alerts[static_cast<std::size_t>(index)];
}

std::shared_ptr<CAlert> CCallAlertQueue::GetFirst() const {
    return GetAt(0);
}

std::shared_ptr<CAlert> CCallAlertQueue::GetFirstPending() const {
    std::lock_guard guard(m_lock);
    // Alerts with no showings left stay in the list and are stepped over here.
    const auto found = std::find_if(m_alerts.begin(), m_alerts.end(),
                                    [](const std::shared_ptr<CAlert>& alert) { return alert->IsPending(); });
    return found != m_alerts.end() ? *found : nullptr;
}

std::shared_ptr<CAlert> CCallAlertQueue::FindByContact(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    if (!contact) {
        return nullptr;
    }
    const std::string key = contact->GetKey();
    std::lock_guard guard(m_lock);
    const auto found = m_latest.find(key);
    return found != m_latest.end() ? found->second : nullptr;
}

bool CCallAlertQueue::Remove(const std::shared_ptr<CAlert>& alert) {
    if (!alert) {
        return false;
    }
    // Compares values, not pointers: two alerts without an id (both -1) are told apart by text
    // alone. The list search below also compares the contact's key.
    const auto same = [&alert](const std::shared_ptr<CAlert>& other) {
        return other->GetId() == alert->GetId() && other->GetText() == alert->GetText();
    };
    const std::string& key = alert->GetContactKey();
    std::lock_guard guard(m_lock);
    const auto found = std::find_if(m_alerts.begin(), m_alerts.end(), [&](const std::shared_ptr<CAlert>& other) {
        return same(other) && other->GetContactKey() == key;
    });
    const bool removed = found != m_alerts.end();
    if (removed) {
        m_alerts.erase(found);
    }
    // The map is checked even when the list had no match.
    const auto latest = m_latest.find(key);
    if (latest != m_latest.end() && same(latest->second)) {
        m_latest.erase(latest);
        // The alert was erased from the list above, so this search cannot find that entry again,
        // and the first hit is the contact's newest.
        const auto next = std::find_if(m_alerts.begin(), m_alerts.end(), [&key](const std::shared_ptr<CAlert>& other) {
            return other->GetContactKey() == key;
        });
        if (next != m_alerts.end()) {
            m_latest[key] = *next;
        }
    }
    return removed;
}

void CCallAlertQueue::RemoveContact(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        return;
    }
    const std::string key = contact->GetKey();
    std::lock_guard guard(m_lock);
    const bool listed = std::any_of(m_alerts.begin(), m_alerts.end(), [&key](const std::shared_ptr<CAlert>& alert) {
        return alert->GetContactKey() == key;
    });
    // With the map entry gone, the contact's next alert is accepted even if it repeats the last
    // text at once.
    if (listed) {
        m_latest.erase(key);
    }
}

void CCallAlertQueue::RemoveContacts(const std::vector<std::shared_ptr<BUDDY_::CItem>>& contacts) {
    // A set, so a contact given twice is handled once; null entries are skipped.
    std::set<std::string> keys;
    for (const auto& contact : contacts) {
        if (contact) {
            keys.insert(contact->GetKey());
        }
    }
    std::lock_guard guard(m_lock);
    std::erase_if(m_alerts,
                  [&keys](const std::shared_ptr<CAlert>& alert) { return keys.contains(alert->GetContactKey()); });
    for (const auto& key : keys) {
        m_latest.erase(key);
    }
}

void CCallAlertQueue::Clear() {
    std::lock_guard guard(m_lock);
    m_alerts.clear();
    // Forgets the last texts too, so an alert just cleared can be added again straight away.
    m_latest.clear();
}

void CCallAlertQueue::Tick() {
    std::lock_guard guard(m_lock);
    // An alert that starts with 2 showings is still pending after the first tick and not after the
    // second; it stays listed either way.
    for (const auto& alert : m_alerts) {
        alert->UseShowing();
    }
}
