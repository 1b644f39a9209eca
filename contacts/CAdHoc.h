#pragma once

#include "contacts/CChannel.h"

namespace BUDDY_ {

// An ad-hoc group conversation: a channel whose name is the conversation's identifier and whose key is that
// identifier itself. It shows its conversation name (kept as the profile full name), else a default name made
// from its participants.
class CAdHoc : public CChannel {
public:
    CAdHoc(std::wstring id, ModelLock lock);

    std::wstring GetDisplayName() const override;
    int GetStatus() const override;
    bool IsNotAdHoc() const override { return false; }
    int GetSortRank() const override { return 0; }
    void UpdateKey() override;
    // Only while the conversation is online, whatever the kind.
    bool CanReceive(int kind) const override;
    bool MatchesSearchText(std::wstring_view text) const override;

    void SetDefaultName(std::wstring name);

private:
    std::wstring m_defaultName;
};

}  // namespace BUDDY_
