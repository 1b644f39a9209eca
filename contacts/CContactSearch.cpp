/*
 * Stands in for a list item during a search: SetText gives it a name, a kind and the matching key,
 * and the getters read them under the model lock.
 */
#include "contacts/CContactSearch.h"

namespace BUDDY_ {

CContactSearch::CContactSearch(ModelLock lock) : CItem(std::wstring(), std::move(lock)) {}

void CContactSearch::SetText(std::wstring text, bool isChannel, bool isGroup) {
    // A group takes precedence when both flags are set. The key must be built before `text` is
    // moved from below.
    std::string key = isGroup ? MakeGroupKey(text) : (isChannel ? MakeChannelKey(text) : MakeBuddyKey(text));
    THREAD_MISC::CGuard guard(GetModelLock());
    m_text = std::move(text);
    m_isChannel = isChannel;
    m_isGroup = isGroup;
    SetKey(std::move(key));
}

std::wstring CContactSearch::GetDisplayName() const {
    return Locked(m_text);
}

bool CContactSearch::IsContactItem() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return !m_isGroup;
}

bool CContactSearch::IsMultiUser() const {
    return Locked(m_isChannel);
}

bool CContactSearch::IsGroup() const {
    return Locked(m_isGroup);
}

}  // namespace BUDDY_
