/*
 * Decides which recents row to select, focus or jump to, from keys, counts and a callback alone,
 * without touching a window.
 */
#include "ui/contacts/tabs/RecentSelection.h"

#include <map>

namespace contactsui {

RecentSelection RestoreRecentSelection(const std::vector<std::string>& rowKeys,
                                       const std::vector<std::string>& selectedKeys, const std::string& focusedKey) {
    // Counts how often each key may still be matched: a key noted twice selects the first two of
    // three rows that carry it.
    std::map<std::string, int> left;
    for (const auto& key : selectedKeys) {
        ++left[key];
    }
    RecentSelection selection;
    selection.selected.assign(rowKeys.size(), false);
    for (std::size_t row = 0; row < rowKeys.size(); ++row) {
        const auto found = left.find(rowKeys[row]);
        if (found != left.end() && found->second > 0) {
            --found->second;
            selection.selected[row] = true;
            if (selection.firstSelected < 0) {
                selection.firstSelected = static_cast<int>(row);
            }
        }
        // Checked apart from the selection, as the focused row need not be selected. The first row
        // with the key wins.
        if (selection.focused < 0 && !focusedKey.empty() && rowKeys[row] == focusedKey) {
            selection.focused = static_cast<int>(row);
        }
    }
    return selection;
}

int FindOldestUnanswered(int rows, const std::function<bool(int)>& unanswered) {
    // Starting at the last row finds the oldest first; with 0 rows the loop does not run.
    for (int row = rows - 1; row >= 0; --row) {
        if (unanswered(row)) {
            return row;
        }
    }
    return -1;
}

bool SelectsSoleHit(const std::wstring& searchText, int rows, bool visible, bool signingOut) {
    return !signingOut && visible && rows == 1 && searchText.size() > 2;
}

}  // namespace contactsui
