#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"

// A contact or channel that leaves the list, or whose messages the user has read: what the controller holds of it
// goes. Called on the UI thread and on the job runners' threads.
namespace controller {

void CClientCore::RemoveContact(const std::wstring& name, bool channel) {
    const auto& list = m_contacts.buddyList;
    const std::shared_ptr<BUDDY_::CItem> item =
        channel ? list->FindMultiUserItem(name) : std::shared_ptr<BUDDY_::CItem>(list->FindBuddy(name));
    if (item) {
        ForgetContact(item);
    }
    channel ? list->RemoveChannel(name) : list->RemoveBuddy(name);
    if (item) {
        OnItemChanged(item, false);
    }
}

void CClientCore::OnContactMessagesRead(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (!item) {
        return;
    }
    if (const auto history = GetHistoryManager()) {
        history->MarkContactRead(item);
    }
    ForgetContact(item);
    OnItemChanged(item, false);
}

// The item's call alerts, unread references, solo mode, outgoing tunnel and place among the recipients of the
// messages go.
void CClientCore::ForgetContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    m_contacts.callAlerts->RemoveContact(item);
    Views().PostCallAlertWindow(false, true);
    m_contacts.buddyList->ClearNewMessageRefs(item);
    RefreshContact(item);
    RefreshAllContacts();
    if (m_contacts.solo) {
        m_contacts.solo->Reject(item->GetKey());
    }
    const auto& messages = m_voice.messages;
    if (!messages) {
        return;
    }
    if (const auto& tunnels = messages->GetTunnels()) {
        tunnels->CancelOutTunnel(item);
    }
    if (messages->RemoveContactFromMessage(item)) {
        OnMessageStateChanged(0, nullptr);
        RefreshAllContacts();
    }
}

}  // namespace controller
