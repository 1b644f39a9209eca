/*
 * Fixes the base job to its connecting form, so that it announces the message and reports
 * connections and refusals to the controller.
 */
#include "messaging/CNetworkMessageConnect.h"

CNetworkMessageConnect::CNetworkMessageConnect(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                               const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients,
                                               std::string messageId, std::string uid,
                                               const std::shared_ptr<CAudioFilter>& encoder,
                                               std::shared_ptr<CAudioEncipher> cipher, std::string eid)
    : CNetworkMessageInt(client, std::move(dispatcher), recipients, std::move(messageId), std::move(uid), encoder,
                         std::move(cipher), true) {
    // Must be set before the first step, which builds the bodies with it.
    SetEid(std::move(eid));
}
