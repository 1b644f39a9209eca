#pragma once

#include <string>
#include <vector>

namespace contactsui {

// A pending request of the recents tab to select the row of a key, set under the tab's lock by whoever asks and
// carried out on the UI thread. The key is kept whole: a conversation's key grows with its participants.
class CSelectBuddy {
public:
    // The others deselected, the row made visible and the list focused, and a flag kept for the caller; not found.
    void Set(std::string name, bool deselect, bool focus, bool third);
    // The last row of the key, -1 when none; records whether one was found.
    int FindRow(const std::vector<std::string>& rowKeys);

    const std::string& GetName() const { return m_name; }
    bool DeselectsOthers() const { return m_deselect; }
    bool Focuses() const { return m_focus; }
    bool GetThird() const { return m_third; }
    bool WasFound() const { return m_found; }

private:
    std::string m_name;
    bool m_deselect = true;
    bool m_focus = true;
    bool m_third = true;
    bool m_found = false;
};

}  // namespace contactsui
