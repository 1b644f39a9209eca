#pragma once

#include "contacts/CGroup.h"

namespace BUDDY_ {

class CBuddyList;

// The favourites: a group outside the list's vector whose members are chosen by the user rather than by tags.
// Every change marks the list modified, so that the cache is written again.
class CHiddenGroup : public CGroup {
public:
    // `list` owns the group; it detaches itself before it goes away.
    CHiddenGroup(std::wstring name, ModelLock lock, CBuddyList* list);

    bool IsEmpty() override;
    void AddMember(const std::shared_ptr<CItem>& item) override;
    // Erases the member itself; answers whether no member is left.
    bool RemoveMember(const std::shared_ptr<CItem>& item) override;

    // The user's reordering: the items stand before the member at `position` of the present order (GetMembers; at
    // the end from their count on), in their order; items that were no members become members there.
    void AddMembersAndResort(const std::vector<std::shared_ptr<CItem>>& items, std::size_t position);

    void Detach();

private:
    void MarkListModified();

    CBuddyList* m_list;
};

}  // namespace BUDDY_
