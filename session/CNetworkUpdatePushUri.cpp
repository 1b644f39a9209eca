#include "session/CNetworkUpdatePushUri.h"

#include "client/CClient.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CPacketWriter.h"
#include "session/SenderCheck.h"

CNetworkUpdatePushUri::CNetworkUpdatePushUri(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(foundation::JsonObjectWriter()
              .AddText("command", "subscribe")
              .AddInteger("sf", client->GetSupportedFeatures())
              .AddText("wpns", client->GetPushUri())
              .AddText("wpns_talk_msg", client->GetPushTalkMessageUri())
              .Text());
}

bool CNetworkUpdatePushUri::PrepareEnvelope(CPacketWriter& writer) {
    writer.SetEncryptionKey(SenderCheck(m_client).PublicKeyOf(m_client->GetDispatchAccount()));
    return true;
}
