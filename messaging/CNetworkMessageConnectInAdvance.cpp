/*
 * Starts the connecting job for a single recipient with an empty message id, which makes the base
 * class send a setup and take the id from a reply.
 */
#include "messaging/CNetworkMessageConnectInAdvance.h"

CNetworkMessageConnectInAdvance::CNetworkMessageConnectInAdvance(
    CClient* client, std::shared_ptr<CDispatcher> dispatcher, const std::shared_ptr<BUDDY_::CItem>& recipient,
    std::string uid, const std::shared_ptr<CAudioFilter>& encoder, std::shared_ptr<CAudioEncipher> cipher,
    std::string eid)
    : CNetworkMessageInt(client, std::move(dispatcher), {recipient}, std::string(), std::move(uid), encoder,
                         std::move(cipher), true) {
    SetEid(std::move(eid));
}
