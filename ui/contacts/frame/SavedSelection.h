#pragma once

#include <string>
#include <vector>

namespace contactsui {

// The selection kept across a new sign-in: whose it was, whether the recents tab was current, and the channel whose
// users were listed or else the keys of the selected items.
struct SavedSelection {
    std::string userName;
    bool recentsCurrent = false;
    std::string channelKey;
    std::vector<std::string> itemKeys;
};

}  // namespace contactsui
