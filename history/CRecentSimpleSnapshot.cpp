/*
 * Gathers the recents model's notifications as a state and a list of pending entries, and turns
 * them into a sorted list when Publish is called. The states rank reset over added over changed,
 * and Publish consumes the highest one reached. Readers take a shared pointer to the published
 * list under the lock and then read it without the lock, since a later Publish replaces the list
 * rather than altering it.
 */
#include "history/CRecentSimpleSnapshot.h"

#include <algorithm>

#include "foundation/Wildcard.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryItem.h"
#include "history/CRecentItem.h"
#include "history/CRecentStorage.h"

namespace {

// A missing entry or item counts as time 0 and so sorts behind the dated ones.
std::uint64_t EntryTime(const std::shared_ptr<CRecentItem>& entry) {
    const auto item = entry ? entry->GetItem() : nullptr;
    return item ? item->GetTime().value : 0;
}

}  // namespace

CRecentSimpleSnapshot::CRecentSimpleSnapshot() : m_published(std::make_shared<const List>()) {}

CRecentSimpleSnapshot::~CRecentSimpleSnapshot() = default;

void CRecentSimpleSnapshot::OnRecentChanged(const std::shared_ptr<CRecentItem>& /*entry*/) {
    THREAD_MISC::CGuard guard(m_lock);
    // Only raises the state from nothing: an added or reset state already makes Publish sort
    // again.
    if (m_state == kNothing) {
        m_state = kStateChanged;
    }
}

void CRecentSimpleSnapshot::OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) {
    THREAD_MISC::CGuard guard(m_lock);
    m_pending.push_back(entry);
    // A waiting reset must stay, or Publish would append to the old list instead of starting
    // afresh.
    if (m_state != kStateReset) {
        m_state = kStateAdded;
    }
}

void CRecentSimpleSnapshot::OnRecentsReset() {
    THREAD_MISC::CGuard guard(m_lock);
    // The copy replaces whatever was pending; with no storage it is empty, and so is the next
    // published list.
    m_pending = m_storage ? m_storage->CopyRecents() : List();
    m_state = kStateReset;
}

void CRecentSimpleSnapshot::OnUnansweredCount(int count) {
    THREAD_MISC::CGuard guard(m_lock);
    m_unanswered = count;
}

void CRecentSimpleSnapshot::SetStorage(CRecentStorage* storage) {
    THREAD_MISC::CGuard guard(m_lock);
    m_storage = storage;
}

std::wstring CRecentSimpleSnapshot::GetEntryText(const std::shared_ptr<CRecentItem>& /*entry*/) {
    return std::wstring();
}

void CRecentSimpleSnapshot::SetFilter(std::wstring filter) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (filter == m_filter) {
            return;
        }
        m_foldedFilter = foundation::FoldCase(filter);
        m_filter = std::move(filter);
    }
    // Entries already listed were matched against the old text: the list is made anew.
    OnRecentsReset();
}

bool CRecentSimpleSnapshot::MatchesFilterLocked(const std::shared_ptr<CRecentItem>& entry) {
    return m_foldedFilter.empty() || MatchFilterNoCase(GetEntryText(entry), m_foldedFilter);
}

int CRecentSimpleSnapshot::Publish() {
    THREAD_MISC::CGuard guard(m_lock);
    if ((m_state == kNothing || m_state == kStateChanged) && !m_pending.empty()) {
        m_state = kStateAdded;
    }
    const int result = std::exchange(m_state, kNothing);
    // A reset starts from an empty list, the other states from a copy, because readers may still
    // hold the published one.
    auto list = result == kStateReset ? List() : *m_published;
    if (result == kStateAdded || result == kStateReset) {
        std::copy_if(m_pending.begin(), m_pending.end(), std::back_inserter(list),
                     [this](const auto& entry) { return MatchesFilterLocked(entry); });
        m_pending.clear();
    }
    // A mere change sorts too, since an entry may have taken a newer item and has to move up.
    if (result != kNothing) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return EntryTime(a) > EntryTime(b); });
    }
    m_published = std::make_shared<const List>(std::move(list));
    return result;
}

std::shared_ptr<const CRecentSimpleSnapshot::List> CRecentSimpleSnapshot::GetPublished() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_published;
}

std::size_t CRecentSimpleSnapshot::GetCount() const {
    return GetPublished()->size();
}

std::shared_ptr<CRecentItem> CRecentSimpleSnapshot::GetEntry(std::size_t index) const {
    // One pointer serves both the range check and the read, so a Publish in between cannot swap
    // the list.
    const auto list = GetPublished();
    return index < list->size() ? (*list)[index] : nullptr;
}

int CRecentSimpleSnapshot::GetUnansweredCount() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_unanswered;
}

bool CRecentSimpleSnapshot::HasChanges() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_state != kNothing || !m_pending.empty();
}
