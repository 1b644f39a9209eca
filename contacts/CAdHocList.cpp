#include "contacts/CAdHocList.h"

#include <algorithm>

#include "contacts/CAdHoc.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

bool CAdHocList::Add(const std::shared_ptr<CAdHoc>& conversation) {
    if (!conversation) {
        return false;
    }
    const std::string key = conversation->GetKey();
    THREAD_MISC::CGuard guard(m_lock);
    if (std::ranges::any_of(m_conversations, [&key](const auto& held) { return held->GetKey() == key; })) {
        return false;
    }
    m_conversations.push_back(conversation);
    return true;
}

std::shared_ptr<CAdHoc> CAdHocList::FindByKey(std::string_view key) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::find_if(m_conversations.rbegin(), m_conversations.rend(),
                                    [key](const auto& c) { return c->GetKey() == key; });
    return found == m_conversations.rend() ? nullptr : *found;
}

std::shared_ptr<CAdHoc> CAdHocList::FindByName(std::wstring_view name) const {
    return FindByKey(WideToUtf8(name));
}

bool CAdHocList::Remove(std::string_view key) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find_if(m_conversations, [key](const auto& c) { return c->GetKey() == key; });
    if (found == m_conversations.end()) {
        return false;
    }
    m_conversations.erase(found);
    return true;
}

void CAdHocList::GetAll(std::vector<std::shared_ptr<CAdHoc>>& conversations) const {
    THREAD_MISC::CGuard guard(m_lock);
    conversations.insert(conversations.end(), m_conversations.begin(), m_conversations.end());
}

}  // namespace BUDDY_
