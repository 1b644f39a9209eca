#pragma once

#include "contacts/CBuddy.h"

namespace BUDDY_ {

// A user of another network met in a shared channel's user list, reached through a cross-network link. It is
// kept outside the list, in the list's key map, and stands for that user's online flag.
class CMetaContact : public CBuddy {
public:
    CMetaContact(std::wstring name, int online, ModelLock lock);

    int GetStatus() const override { return 7; }
    int GetDeviceImage() const override { return -1; }
    bool IsAvailable() const override { return true; }
    int GetOnlineCount() const override { return m_online; }
    bool IsMultiUser() const override { return true; }
    int GetSortRank() const override { return 0; }
    bool MatchesSearchText(std::wstring_view) const override { return true; }

private:
    const int m_online;
};

}  // namespace BUDDY_
