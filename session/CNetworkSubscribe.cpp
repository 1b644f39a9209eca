/*
 * Turns a user, a channel or a set of items into "subscribe" bodies and queues them in the
 * constructor; the base class then sends them one by one. A single user or channel gives one body
 * marked as the final part, while a set of items may give several. For a channel with a password,
 * PrepareEnvelope adds encryption just before sending.
 */
#include "session/CNetworkSubscribe.h"

#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketWriter.h"
#include "session/JsonTextArray.h"
#include "session/SenderCheck.h"
#include "session/SubscriptionParts.h"

namespace {

// The default covers kUsers, so an unknown value also subscribes on the contacts list.
const char* ListName(CNetworkSubscribe::ListKind list) {
    switch (list) {
        case CNetworkSubscribe::kAwaitingAuth:
            return "awaiting_auth";
        case CNetworkSubscribe::kDecline:
            return "decline";
        default:
            return "users";
    }
}

// The channel's one element: its name, or its name and secured password.
std::string ChannelElement(const BUDDY_::CChannel& channel, const std::string& password) {
    const std::string name = WideToUtf8(channel.GetName());
    if (password.empty()) {
        return session::JsonTextArray({name});
    }
    // The pair is wrapped in a second array, so a channel Alpha gives ["Alpha"] without a password
    // and [["Alpha","secret"]] with the password "secret".
    std::string element(1, '[');
    element += session::JsonTextArray({name, password});
    element += ']';
    return element;
}

}  // namespace

CNetworkSubscribe::CNetworkSubscribe(CClient* client, const std::wstring& userName, ListKind list,
                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(foundation::JsonObjectWriter()
              .AddText("command", "subscribe")
              .AddBool("final_part", true)
              .AddInteger("sf", client->GetSupportedFeatures())
              .AddRaw(ListName(list), session::JsonTextArray({WideToUtf8(userName)}))
              .Text());
}

CNetworkSubscribe::CNetworkSubscribe(CClient* client, const std::shared_ptr<BUDDY_::CChannel>& channel,
                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    const std::string password = channel->GetSecuredPassword();
    // Remembered because PrepareEnvelope runs later and sees only the writer, not the channel.
    m_withPassword = !password.empty();
    Queue(foundation::JsonObjectWriter()
              .AddText("command", "subscribe")
              .AddInteger("sf", client->GetSupportedFeatures())
              .AddBool("final_part", true)
              .AddRaw("channels", ChannelElement(*channel, password))
              .Text());
    // Only status 0 is replaced, so a channel that already has another status keeps it. The change
    // is made before the client is notified below.
    if (channel->GetStatusCode() == 0) {
        channel->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusConnecting});
    }
    client->OnContactUpdated(channel);
    client->MarkChannelsChanged();
}

CNetworkSubscribe::CNetworkSubscribe(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    const std::string head = session::SubscribeHead(client->GetSupportedFeatures());
    // When the selection yields no bodies the queue stays empty, and the first step finishes the
    // job successfully without connecting.
    for (std::string& body : session::SubscriptionBodies(head, session::SelectSubscriptions(items))) {
        Queue(std::move(body));
    }
}

// The secured password reaches the dispatch account alone; without its key the request does not go out.
bool CNetworkSubscribe::PrepareEnvelope(CPacketWriter& writer) {
    if (!m_withPassword) {
        return true;
    }
    // A null key makes this return false; SendFirst then has no envelope and ends the job with
    // code 9.
    const auto key = SenderCheck(m_client).PublicKeyOf(m_client->GetDispatchAccount());
    writer.SetEncryptionKey(key);
    return key != nullptr;
}
