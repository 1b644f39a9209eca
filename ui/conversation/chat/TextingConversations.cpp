/*
 * Keeps the conversation records in a map by contact key, beside the current key and a second
 * pointer to the current record. Add, Remove and Replace keep that pointer in step with the map,
 * so changes to the map must go through them.
 */
#include "ui/conversation/chat/TextingConversations.h"

#include "contacts/CItem.h"

namespace conversation {

std::shared_ptr<CTextingTabSettings> TextingConversations::Find(const std::string& key) const {
    const auto found = m_records.find(key);
    return found == m_records.end() ? nullptr : found->second;
}

std::shared_ptr<CTextingTabSettings> TextingConversations::Add(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                               bool unread) {
    if (!contact) {
        return nullptr;
    }
    auto record = std::make_shared<CTextingTabSettings>();
    record->contact = contact;
    record->key = contact->GetKey();
    record->unread = unread ? 1 : 0;
    // Going through Replace makes a record added for the already current key current at once;
    // CTextingDialog::SwitchTo relies on this.
    Replace(record);
    return record;
}

// A conversation closed and opened again must be switched to afresh, with its own page, title and draft.
void TextingConversations::Remove(const std::string& key) {
    m_records.erase(key);
    // The second pointer shares ownership, so without the reset the erased record would live on as
    // the current one.
    if (key == m_currentKey) {
        m_currentKey.clear();
        m_current.reset();
    }
}

void TextingConversations::MakeCurrent(const std::string& key) {
    m_currentKey = key;
    m_current = Find(key);
}

// `record` must not be null, and its key must be set beforehand.
void TextingConversations::Replace(const std::shared_ptr<CTextingTabSettings>& record) {
    m_records[record->key] = record;
    if (record->key == m_currentKey) {
        m_current = record;
    }
}

bool TextingConversations::IsUnread(const std::string& key) const {
    const auto record = Find(key);
    return record && record->unread != 0;
}

std::vector<std::shared_ptr<CTextingTabSettings>> TextingConversations::Records() const {
    std::vector<std::shared_ptr<CTextingTabSettings>> records;
    records.reserve(m_records.size());
    for (const auto& [key, record] : m_records) {
        records.push_back(record);
    }
    return records;
}

}  // namespace conversation
