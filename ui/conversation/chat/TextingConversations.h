#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/conversation/chat/CTextingTabSettings.h"

namespace BUDDY_ {
class CItem;
}

namespace conversation {

// The conversations the chat window holds, one record per contact key in key order, and which one it shows. A key
// may be current without a record when its contact was not found. UI thread.
class TextingConversations {
public:
    // The record of `key`; null when none is held.
    std::shared_ptr<CTextingTabSettings> Find(const std::string& key) const;
    // A new record for `contact`, taking the place of one held under its key; null for no contact.
    std::shared_ptr<CTextingTabSettings> Add(const std::shared_ptr<BUDDY_::CItem>& contact, bool unread);
    // Forgets `key`'s record; when it was the current conversation, none is current after it.
    void Remove(const std::string& key);
    // Makes `key` current with its record (null when it has none).
    void MakeCurrent(const std::string& key);
    // Puts `record` in the place of the one held under its key, also as the current one.
    void Replace(const std::shared_ptr<CTextingTabSettings>& record);

    const std::shared_ptr<CTextingTabSettings>& Current() const { return m_current; }
    const std::string& CurrentKey() const { return m_currentKey; }
    bool IsCurrent(const std::string& key) const { return !m_currentKey.empty() && key == m_currentKey; }
    bool IsEmpty() const { return m_records.empty(); }
    std::size_t Count() const { return m_records.size(); }
    // Whether `key`'s conversation has the unread mark.
    bool IsUnread(const std::string& key) const;
    std::vector<std::shared_ptr<CTextingTabSettings>> Records() const;

private:
    std::map<std::string, std::shared_ptr<CTextingTabSettings>> m_records;
    std::string m_currentKey;
    std::shared_ptr<CTextingTabSettings> m_current;
};

}  // namespace conversation
