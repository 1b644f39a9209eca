/*
 * Works on a given set of items instead of the whole list: it keeps the channels, shows them as
 * connecting and queues their requests for the base class to send.
 */
#include "session/CNetworkResubscribeChannels.h"

#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/ClientLog.h"
#include "session/SubscriptionParts.h"

CNetworkResubscribeChannels::CNetworkResubscribeChannels(CClient* client,
                                                         const std::vector<std::shared_ptr<BUDDY_::CItem>>& channels,
                                                         std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    session::SubscriptionSet set = session::SelectSubscriptions(channels);
    // The selection can hold users as well; clearing them keeps contacts out of the request
    // bodies.
    set.users.clear();
    std::wstring names;
    for (const auto& channel : set.channels) {
        // Unlike `CNetworkResubscribe`, this does not look at the number of users online.
        channel->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusConnecting});
        if (!names.empty()) {
            names += L"; ";
        }
        names += channel->GetName();
    }
    // If no channel was selected, the client is not notified and nothing is logged.
    if (!set.channels.empty()) {
        client->OnContactUpdated(nullptr);
        client->MarkChannelsChanged();
        LogToClient(client, kLogInfo, L"Resubscribing to %s", names);
    }
    for (std::string& body : session::SubscriptionBodies(session::SubscribeHead(client->GetSupportedFeatures()), set)) {
        Queue(std::move(body));
    }
}
