/*
 * Asks for a channel's emergencies: the constructor hands the finished request to the base class,
 * and OnSuccess keeps the part of the reply that GetEmergencies returns.
 */
#include "commands/CNetworkGetChannelEmergencies.h"

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

CNetworkGetChannelEmergencies::CNetworkGetChannelEmergencies(CClient* client, const std::wstring& channelName,
                                                             std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client,
                             foundation::JsonObjectWriter()
                                 .AddText("command", "get_emergencies")
                                 .AddText("channel", WideToUtf8(channelName))
                                 .Text(),
                             std::move(callback)) {}

void CNetworkGetChannelEmergencies::OnSuccess(const Json::Value& reply) {
    // Reading a missing key through a const Json::Value yields null and adds nothing.
    m_emergencies = reply["emergencies"];
}
