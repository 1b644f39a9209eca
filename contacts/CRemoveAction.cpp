/*
 * Supplies what is particular to a removal among the pending actions: the request to send, the
 * undo, the error text and the command that counts as its echo.
 */
#include "contacts/CRemoveAction.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"

std::shared_ptr<CNetworkJob> CRemoveAction::BuildRequest(std::unique_ptr<IConsequence> callback) {
    return m_services->makeRemoveContact(m_item->IsMultiUser(), m_item->GetName(), std::move(callback));
}

void CRemoveAction::Revert() {
    // The client may have no list at this moment; then there is nothing to put the item back into.
    if (const auto list = m_client->GetBuddyList()) {
        list->AddItem(m_item);
    }
}

std::wstring CRemoveAction::ErrorText() {
    return L"Failed to remove contact";
}

bool CRemoveAction::IsEcho(const BUDDY_::BuddyListCommand& command) {
    return IsCommandAboutItem(command, "remove_contact");
}
