/*
 * Resolves the first active target already in the constructor, so GetFirstAddress has its answer
 * before the job is stepped.
 */
#include "messaging/CNetworkMessagePriorityConnect.h"

CNetworkMessagePriorityConnect::CNetworkMessagePriorityConnect(
    CClient* client, std::shared_ptr<CDispatcher> dispatcher,
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, std::string messageId, std::string uid,
    const std::shared_ptr<CAudioFilter>& encoder, std::shared_ptr<CAudioEncipher> cipher, std::string eid)
    : CNetworkMessageConnect(client, std::move(dispatcher), recipients, std::move(messageId), std::move(uid), encoder,
                             std::move(cipher), std::move(eid)) {
    SetPriority();
    if (Active().empty()) {
        return;
    }
    CNetworkTarget& target = Active().front();
    // PrepareTarget has to succeed before the locations are read; if it fails or finds none,
    // m_firstAddress stays default-constructed.
    if (PrepareTarget(target) && !target.GetLocations().empty()) {
        m_firstAddress = target.GetLocations().front().location;
    }
}
