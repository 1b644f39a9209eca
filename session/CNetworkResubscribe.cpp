/*
 * Prepares the whole resubscription while the job is constructed: it gathers the contact list,
 * updates the channels shown and queues one request for each body made from the selection. Sending
 * is left to the base class.
 */
#include "session/CNetworkResubscribe.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "session/SubscriptionParts.h"

namespace {

std::vector<std::shared_ptr<BUDDY_::CItem>> ListedItems(CClient* client) {
    std::vector<std::shared_ptr<BUDDY_::CItem>> items;
    if (const auto list = client->GetBuddyList()) {
        list->CollectAll(items, false);
    }
    // Only a single-user item that really is a `CBuddy` can be dropped; if the cast fails, the
    // item stays.
    std::erase_if(items, [](const std::shared_ptr<BUDDY_::CItem>& item) {
        const auto* contact = dynamic_cast<const BUDDY_::CBuddy*>(item.get());
        return !item->IsMultiUser() && contact && contact->IsAwaitingAuth();
    });
    return items;
}

}  // namespace

CNetworkResubscribe::CNetworkResubscribe(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    const session::SubscriptionSet set = session::SelectSubscriptions(ListedItems(client));
    bool connecting = false;
    for (const auto& channel : set.channels) {
        // Channels with users online keep their status: of two channels with 0 and 5 users, only
        // the first is changed.
        if (channel->GetUsersOnline() == 0) {
            channel->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusConnecting});
            connecting = true;
        }
    }
    // One call covers all the changed channels, while the mark below is set even if no status
    // changed.
    if (connecting) {
        client->OnContactUpdated(nullptr);
    }
    if (!set.channels.empty()) {
        client->MarkChannelsChanged();
    }
    for (std::string& body : session::SubscriptionBodies(session::SubscribeHead(client->GetSupportedFeatures()), set)) {
        Queue(std::move(body));
    }
}
