#include "ui/conversation/chat/TextingConversations.h"

#include "contacts/CItem.h"

namespace conversation {

std::shared_ptr<CTextingTabSettings> TextingConversations::Open(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        return nullptr;
    }
    const std::string key = contact->GetKey();
    if (!m_current || m_current->key != key) {
        m_current = std::make_shared<CTextingTabSettings>();
        m_current->key = key;
    }
    m_current->contact = contact;
    m_currentKey = key;
    return m_current;
}

void TextingConversations::CloseCurrent() {
    m_current.reset();
}

}  // namespace conversation
