/*
 * Keeps a group whose members come and go by explicit calls, not by tags, and reports changes to
 * the list that owns it. The change is made under the model lock, which is released before
 * MarkListModified calls the list.
 */
#include "contacts/CHiddenGroup.h"

#include "contacts/CBuddyList.h"

namespace BUDDY_ {

CHiddenGroup::CHiddenGroup(std::wstring name, ModelLock lock, CBuddyList* list)
    : CGroup(std::move(name), std::move(lock)), m_list(list) {}

bool CHiddenGroup::IsEmpty() {
    return HasNoMembers();
}

void CHiddenGroup::AddMember(const std::shared_ptr<CItem>& item) {
    // A repeated or null item changes nothing, so the list stays unmarked.
    if (AddMemberOnce(item)) {
        MarkListModified();
    }
}

bool CHiddenGroup::RemoveMember(const std::shared_ptr<CItem>& item) {
    EraseMember(item);
    MarkListModified();
    return HasNoMembers();
}

void CHiddenGroup::AddMembersAndResort(const std::vector<std::shared_ptr<CItem>>& items, std::size_t position) {
    if (items.empty()) {
        return;
    }
    PlaceMembers(items, position);
    MarkListModified();
}

void CHiddenGroup::Detach() {
    THREAD_MISC::CGuard guard(GetModelLock());
    // Later changes still work but have no list to mark.
    m_list = nullptr;
}

void CHiddenGroup::MarkListModified() {
    CBuddyList* list = nullptr;
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        list = m_list;
    }
    // The list takes its own lock, which comes before the model lock.
    if (list) {
        list->SetModified(true);
    }
}

}  // namespace BUDDY_
