#pragma once

#include "contacts/CGroup.h"

namespace BUDDY_ {

// A part of a channel's users addressed on its own: the moderators (kind 1) or the untrusted users (kinds 0 and
// 2). Its kind decides its name.
class CSubChannel : public CGroup {
public:
    CSubChannel(int kind, ModelLock lock);

    // Members whose status is not offline.
    int GetOnlineCount() const override;
    void UpdateKey() override;
    bool IsEmpty() override;

    int GetKind() const { return m_kind; }

private:
    const int m_kind;
};

}  // namespace BUDDY_
