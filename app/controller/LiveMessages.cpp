#include <vector>

#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageBase.h"
#include "messaging/CMessageIn.h"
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
    if (!contact) {
        return;
    }
    if (muted) {
        HoldBackLiveMessages(contact);
        m_incoming.queue->RemoveMatching(contact);
        RefreshAllContacts();
        OnMessageStateChanged(0, nullptr);
        return;
    }
    // The contact's latest message takes its turn again; the notification's step on the UI thread starts it.
    std::vector<MESSAGING::CMessageManager::Message> playing;
    m_voice.messages->GetPlayingMessages(playing);
    std::shared_ptr<MESSAGING::CMessageIn> last;
    for (const auto& message : playing) {
        if (message && message->GetRecipient() == contact) {
            last = std::dynamic_pointer_cast<MESSAGING::CMessageIn>(message);
        }
    }
    if (last) {
        m_incoming.queue->Push(last);
        PostMessageNotification(0);
    }
}

}  // namespace controller
