/*
 * Finds a contact's first unread item through the history manager and picks the view by the item's
 * kind. Channel events and locations are marked read here; for the other kinds this code leaves
 * that to the operations it calls.
 */
#include "app/controller/CClientCore.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"

// The contact's next unheard history item, opened where its kind is shown. On the UI thread.
namespace controller {

// Answers false when there is no history or nothing unread; the contact must not be null.
bool CClientCore::OpenFirstUnread(const std::shared_ptr<BUDDY_::CItem>& contact) {
    const auto history = GetHistoryManager();
    const auto item = history ? history->FindFirstUnread(contact->GetKey()) : nullptr;
    if (!item) {
        return false;
    }
    // The contact's reference to the item goes first, whichever view opens.
    if (m_contacts.buddyList) {
        m_contacts.buddyList->RemoveHistoryMessageRef(contact, item->GetHistoryId());
    }
    if (const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item)) {
        OnSharedImageReceived(contact, image, std::wstring());
    } else if (item->IsChannelEvent()) {
        history->SetItemRead(item, true);
        ShowHistory(contact);
    } else if (item->IsText() || dynamic_cast<const CCallAlertHistoryItem*>(item.get()) != nullptr) {
        SelectChatContact(item, true);
    } else if (const auto location = std::dynamic_pointer_cast<CLocationHistoryItem>(item)) {
        history->SetItemRead(item, true);
        OpenLink(location->GetMapLink(m_settingsGroup.customization->GetMapUrl()));
    } else {
        // What remains, such as voice: emergency messages stop first, and the history view is
        // closed if it could not be shown.
        StopEmergencyMessages(contact);
        if (!ShowHistory(contact)) {
            CloseHistoryView();
        }
    }
    return true;
}

}  // namespace controller
