#pragma once

#include <memory>
#include <string>

#include "ui/conversation/chat/CTextingTabSettings.h"

namespace BUDDY_ {
class CItem;
}

namespace conversation {

// The conversations the chat window holds and which one it shows. It holds one record, the current conversation's:
// opening another contact's conversation takes its place. UI thread.
class TextingConversations {
public:
    // Makes `contact`'s conversation the current one, keeping its record when it is current already; null for no
    // contact.
    std::shared_ptr<CTextingTabSettings> Open(const std::shared_ptr<BUDDY_::CItem>& contact);
    // Forgets the current conversation's record; the current key stays.
    void CloseCurrent();
    const std::shared_ptr<CTextingTabSettings>& Current() const { return m_current; }
    const std::string& CurrentKey() const { return m_currentKey; }
    bool IsEmpty() const { return !m_current; }

private:
    std::string m_currentKey;
    std::shared_ptr<CTextingTabSettings> m_current;
};

}  // namespace conversation
