/*
 * Remembers which row is to be selected and finds it by key, searching the rows from the bottom
 * up.
 */
#include "ui/contacts/tabs/CSelectBuddy.h"

#include <utility>

namespace contactsui {

void CSelectBuddy::Set(std::string name, bool deselect, bool focus, bool third) {
    m_name = std::move(name);
    m_deselect = deselect;
    m_focus = focus;
    m_third = third;
    m_found = false;
}

int CSelectBuddy::FindRow(const std::vector<std::string>& rowKeys) {
    int row = static_cast<int>(rowKeys.size()) - 1;
    while (row >= 0 && rowKeys[static_cast<std::size_t>(row)] != m_name) {
        --row;
    }
    // An empty list starts at -1, so it counts as not found.
    m_found = row >= 0;
    return row;
}

}  // namespace contactsui
