/*
 * Queues one check_user request while it is being constructed and leaves the rest of the exchange
 * to the base class.
 */
#include "session/CNetworkCheckUser.h"

#include "foundation/vocabulary/JsonObjectWriter.h"

CNetworkCheckUser::CNetworkCheckUser(CClient* client, const std::string& userName,
                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    Queue(foundation::JsonObjectWriter().AddText("command", "check_user").AddText("username", userName).Text());
}
