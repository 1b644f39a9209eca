#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "history/IRecentAutoSnapshot.h"

// A reader's sorted copy of the recents: the model's changes gather under the snapshot's lock, and Publish turns
// them into a new immutable list, newest entry first, which the UI reads without any lock.
class CRecentSimpleSnapshot : public IRecentAutoSnapshot {
public:
    // What Publish consumed.
    enum State : int { kNothing = 0, kStateChanged = 1, kStateAdded = 2, kStateReset = 3 };
    using List = std::vector<std::shared_ptr<CRecentItem>>;

    CRecentSimpleSnapshot();
    ~CRecentSimpleSnapshot() override;

    void OnRecentChanged(const std::shared_ptr<CRecentItem>& entry) override;
    void OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) override;
    void OnRecentsReset() override;
    void OnUnansweredCount(int count) override;
    void SetStorage(CRecentStorage* storage) override;

    // The text the search filter is matched against; empty here, the recents tab supplies its own.
    virtual std::wstring GetEntryText(const std::shared_ptr<CRecentItem>& entry);

    // A text other than the current one rebuilds the list from the model's entries, those whose entry text it
    // matches (MatchFilterNoCase: without regard to case, a part of the text or, with "*" or "?", a pattern for the
    // whole text); the same text again changes nothing.
    void SetFilter(std::wstring filter);
    // Publishes the gathered changes; gives the state it consumed.
    int Publish();
    std::shared_ptr<const List> GetPublished() const;
    std::size_t GetCount() const;
    // Empty for an index out of range.
    std::shared_ptr<CRecentItem> GetEntry(std::size_t index) const;
    int GetUnansweredCount() const;
    // Changes were gathered that Publish has not consumed yet.
    bool HasChanges() const;

private:
    bool MatchesFilterLocked(const std::shared_ptr<CRecentItem>& entry);

    mutable THREAD_MISC::CLock m_lock;
    CRecentStorage* m_storage = nullptr;
    int m_state = kStateReset;
    List m_pending;
    std::wstring m_filter;
    std::wstring m_foldedFilter;
    int m_unanswered = 0;
    std::shared_ptr<const List> m_published;
};
