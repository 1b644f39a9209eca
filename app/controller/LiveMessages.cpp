#include <vector>

#include "app/controller/CClientCore.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageBase.h"
#include "messaging/CMessageManager.h"

// Live messages held back while the user does not listen to them.
namespace controller {

// A status that does not listen, or a sender muted: what plays live stops and stays unread for later.
void CClientCore::HoldBackLiveMessages(const std::shared_ptr<BUDDY_::CItem>& from) {
    const auto manager = m_voice.messages;
    if (!manager) {
        return;
    }
    std::vector<MESSAGING::CMessageManager::Message> playing;
    manager->GetPlayingMessages(playing);
    const auto list = m_contacts.buddyList;
    const auto history = GetHistoryManager();
    for (const auto& message : playing) {
        const auto sender = message ? message->GetRecipient() : nullptr;
        if (!message || !message->IsLive() || (from && sender != from)) {
            continue;
        }
        manager->DeactivateMessage(message, false);
        const auto item = message->GetHistoryItem();
        if (!sender || !item) {
            continue;
        }
        if (list) {
            list->AddNewMessageRef(sender, item->GetHistoryId());
        }
        if (history) {
            history->SetItemRead(item, false);
        }
    }
}

void CClientCore::OnContactMuteChanged(const std::shared_ptr<BUDDY_::CItem>& contact, bool muted) {
    if (!contact || !muted) {
        return;
    }
    HoldBackLiveMessages(contact);
    RefreshAllContacts();
    OnMessageStateChanged(0, nullptr);
}

}  // namespace controller
