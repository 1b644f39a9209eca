/*
 * Builds the server request for an addition that the list already shows, and takes the item out
 * again on Revert.
 */
#include "contacts/CInsertAction.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"

std::shared_ptr<CNetworkJob> CInsertAction::BuildRequest(std::unique_ptr<IConsequence> callback) {
    // The cast alone does not settle it, since a CGroup is a CChannel too; IsMultiUser must agree,
    // otherwise the item is requested as a contact.
    if (const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_item); channel && m_item->IsMultiUser()) {
        return m_services->makeAddChannel(channel->GetName(), channel->GetPasswordHash(), std::move(callback));
    }
    return m_services->makeAddContact(m_item->GetName(), L"", std::move(callback));
}

void CInsertAction::Revert() {
    if (const auto list = m_client->GetBuddyList()) {
        list->RemoveItem(*m_item);
    }
}

std::wstring CInsertAction::ErrorText() {
    return L"Failed to insert new contact " + m_item->GetName();
}

bool CInsertAction::IsEcho(const BUDDY_::BuddyListCommand& command) {
    return IsCommandAboutItem(command, "add_contact");
}
