/*
 * Queues a single fixed "disable_udp" command on construction and leaves its sending to the base
 * class.
 */
#include "session/CNetworkSetUdpMode.h"

#include "foundation/vocabulary/JsonObjectWriter.h"

CNetworkSetUdpMode::CNetworkSetUdpMode(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(foundation::JsonObjectWriter().AddText("command", "disable_udp").Text());
}
