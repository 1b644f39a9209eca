#pragma once

#include <memory>

namespace BUDDY_ {
class CItem;
}

// Whether an item counts as online in the windows' counters (0 or 1; a contact answers its online count). An
// item that is not available counts only with `force`; a multi-user item counts while it is neither offline,
// connecting nor kept outside the list, unless its channel settings make it listen-only.
int GetItemIconState(const std::shared_ptr<BUDDY_::CItem>& item, bool force);
