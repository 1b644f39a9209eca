#pragma once

#include <memory>

class CRecentItem;
class CRecentStorage;

// A reader of the recents, told of every change of the model it is registered with (CRecentStorage) and keeping its
// own copy of the entries. Called with the model's listener lock held; it may take its own lock and then the
// model's recents lock, never the reverse.
class IRecentAutoSnapshot {
public:
    // The kinds of a change.
    enum Kind : int { kChanged = 0, kAdded = 1, kReset = 3 };

    virtual ~IRecentAutoSnapshot() = default;

    virtual void OnRecentChanged(const std::shared_ptr<CRecentItem>& entry) = 0;
    virtual void OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) = 0;
    // Rebuilds from every entry of the model it is registered with (none without one).
    virtual void OnRecentsReset() = 0;
    virtual void OnUnansweredCount(int count) = 0;
    // The model it is registered with, or none: set by the model when it registers, removes or goes.
    virtual void SetStorage(CRecentStorage* storage) = 0;

    // Kind 0 is a change, 1 an addition, any other a reset.
    void Notify(int kind, const std::shared_ptr<CRecentItem>& entry);
};
