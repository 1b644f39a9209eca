#pragma once

#include <functional>
#include <string>
#include <vector>

namespace contactsui {

// The selection of the recents rows after a refresh, which may have re-sorted, added or removed rows: the rows are
// selected again by their entries' keys.
struct RecentSelection {
    std::vector<bool> selected;
    // The first row selected again, to be made visible; -1 for none.
    int firstSelected = -1;
    // The row of the focused key, to be focused and made visible; -1 for none.
    int focused = -1;
};

// Each key noted before the refresh selects one row at most; an empty focused key focuses none.
RecentSelection RestoreRecentSelection(const std::vector<std::string>& rowKeys,
                                       const std::vector<std::string>& selectedKeys, const std::string& focusedKey);

// The oldest row, scanning from the last, for which `unanswered` holds; -1 for none.
int FindOldestUnanswered(int rows, const std::function<bool(int)>& unanswered);

// A search of three or more characters that leaves one row selects it and moves on as the search key does.
bool SelectsSoleHit(const std::wstring& searchText, int rows, bool visible, bool signingOut);

}  // namespace contactsui
