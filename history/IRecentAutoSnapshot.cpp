/*
 * Turns a numeric change kind into one of the listener's callbacks; the reset branch ignores the
 * entry.
 */
#include "history/IRecentAutoSnapshot.h"

void IRecentAutoSnapshot::Notify(int kind, const std::shared_ptr<CRecentItem>& entry) {
    switch (kind) {
        case kChanged:
            OnRecentChanged(entry);
            break;
        case kAdded:
            OnRecentAdded(entry);
            break;
        default:
            OnRecentsReset();
            break;
    }
}
