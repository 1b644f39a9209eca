/*
 * Reads a conversation's messages from the history, either around a given item or from the newest
 * back, and names the message to scroll to.
 */
#include "ui/conversation/chat/ConversationPage.h"

#include "contacts/CItem.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"

namespace conversation {

ConversationPage ReadConversationPage(CHistoryManager& history, const std::shared_ptr<BUDDY_::CItem>& contact,
                                      const std::shared_ptr<CHistoryItem>& openAt) {
    ConversationPage page;
    if (!contact) {
        return page;
    }
    if (openAt) {
        history.GetContactPageAround(contact->GetKey(), 0, page.items, kChatPageSize, openAt->GetTime());
        page.scrollTarget = openAt->GetHistoryId();
        return page;
    }
    history.GetContactPage(contact, page.items, kChatPageSize);
    // back() needs an item; an empty conversation leaves the scroll target empty.
    if (!page.items.empty()) {
        page.scrollTarget = page.items.back()->GetHistoryId();
    }
    return page;
}

}  // namespace conversation
