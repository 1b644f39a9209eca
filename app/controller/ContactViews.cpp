#include "app/controller/CClientCore.h"
#include "app/controller/CTimedMessageQueue.h"
#include "commands/CPostOffice.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItem.h"

// What the contact views and the content queue are told of items, messages and content. Called on any thread.
namespace controller {

void CClientCore::RefreshItemViews(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (IsSignedIn()) {
        RefreshContact(item);
    }
}

void CClientCore::OnMessageStateChanged(int /*code*/, const std::shared_ptr<MESSAGING::CMessageBase>& /*message*/) {
    if (IsSignedIn()) {
        RefreshAllContacts();
        PostMessageNotification(0);
        PostRefreshStatus();
    }
}

// A history item read or unread changes its contact's count of unread messages.
void CClientCore::UpdateUnreadReference(const std::shared_ptr<CHistoryItem>& item) {
    const auto& list = m_contacts.buddyList;
    if (!item || !list) {
        return;
    }
    const std::wstring& name = item->GetContactName();
    const std::shared_ptr<BUDDY_::CItem> contact =
        item->IsChannel() ? list->FindMultiUserItem(name) : std::shared_ptr<BUDDY_::CItem>(list->FindBuddy(name));
    if (!contact) {
        return;
    }
    if (item->IsRead()) {
        // A message heard elsewhere no longer waits for its turn here.
        list->RemoveHistoryMessageRef(contact, item->GetHistoryId());
        m_incoming.queue->RemoveByName(contact->GetName());
    } else {
        list->AddNewMessageRef(contact, item->GetHistoryId());
    }
}

bool CClientCore::IsImageSharingActive() {
    return m_content.imageSharingActive;
}

// The status shows that pictures are being shared.
void CClientCore::SetImageSharingActive(bool active) {
    if (m_content.imageSharingActive.exchange(active) != active && active) {
        PostRefreshStatus();
    }
}

bool CClientCore::PostContent(const std::shared_ptr<IPostage>& item) {
    const auto postOffice = GetPostOffice();
    return postOffice && item && postOffice->Post(item);
}

}  // namespace controller
