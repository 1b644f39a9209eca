#include "session/CNetworkUnsubscribe.h"

#include "contacts/CChannel.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/JsonTextArray.h"
#include "session/SubscriptionParts.h"

namespace {

std::string UnsubscribeBody(const char* list, const std::wstring& name) {
    return foundation::JsonObjectWriter()
        .AddText("command", "part_unsubscribe")
        .AddRaw(list, session::JsonTextArray({WideToUtf8(name)}))
        .Text();
}

}  // namespace

CNetworkUnsubscribe::CNetworkUnsubscribe(CClient* client, const std::wstring& userName,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(UnsubscribeBody("users", userName));
}

CNetworkUnsubscribe::CNetworkUnsubscribe(CClient* client, const std::shared_ptr<BUDDY_::CChannel>& channel,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(UnsubscribeBody("channels", channel->GetName()));
}

CNetworkUnsubscribe::CNetworkUnsubscribe(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    for (std::string& body :
         session::SubscriptionBodies("\"command\":\"part_unsubscribe\"", session::SelectSubscriptions(items))) {
        Queue(std::move(body));
    }
}
