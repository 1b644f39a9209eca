/*
 * Queues one offline_get request, with channel alerts switched on, during construction; the base
 * class handles the rest.
 */
#include "session/CNetworkGetAllOfflineMessages.h"

#include "foundation/vocabulary/JsonObjectWriter.h"

CNetworkGetAllOfflineMessages::CNetworkGetAllOfflineMessages(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(foundation::JsonObjectWriter().AddText("command", "offline_get").AddBool("channel_alerts", true).Text());
}
