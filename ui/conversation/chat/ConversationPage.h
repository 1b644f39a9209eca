#pragma once

#include <memory>
#include <string>

#include "ui/conversation/chat/ChatPage.h"

class CHistoryItem;
class CHistoryManager;
namespace BUDDY_ {
class CItem;
}

namespace conversation {

// The messages of a conversation's page, oldest first, and the history id the page scrolls to once loaded (empty
// when it holds none).
struct ConversationPage {
    ChatItems items;
    std::string scrollTarget;
};

// The page of `contact`'s conversation. Opened at `openAt`: up to kChatPageSize messages before its time and every
// message from that time on, scrolled to it. Otherwise the newest kChatPageSize, scrolled to the newest. The chat
// window composes it (ComposePage) and takes its first message's time as the oldest loaded. No contact: no messages.
ConversationPage ReadConversationPage(CHistoryManager& history, const std::shared_ptr<BUDDY_::CItem>& contact,
                                      const std::shared_ptr<CHistoryItem>& openAt);

}  // namespace conversation
