/*
 * Remembers a client and a channel, and on request turns them into a posted users job. Both are
 * copied out under the mutex, which is released before the job is made or posted, so the manager's
 * callback never runs under it.
 */
#include "contacts/CChannelRequestGenerator.h"

#include "client/CClient.h"
#include "contacts/CBManager.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "net/CWeakFunctionConsequence.h"

namespace BUDDY_ {

void CChannelRequestGenerator::SetTarget(CClient* client, std::weak_ptr<CChannel> channel) {
    std::lock_guard lock(m_mutex);
    m_client = client;
    m_channel = std::move(channel);
}

void CChannelRequestGenerator::RequestUsers(const std::shared_ptr<CBManager>& manager) {
    CClient* client = nullptr;
    std::shared_ptr<CChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        client = m_client;
        channel = m_channel.lock();
    }
    const auto list = channel ? channel->GetOwner() : nullptr;
    std::shared_ptr<CNetworkJob> job;
    if (list && client) {
        job = list->MakeChannelUsersRequest(
            channel, std::make_unique<CWeakFunctionConsequence>(std::weak_ptr<INetworkJobCB>(manager)));
    }
    // A job exists only when the client is non-null, so the short circuit also guards the call
    // through `client`. The manager may receive a null job here.
    if (!job || !client->PostNetworkJob(job)) {
        manager->OnJobDone(job, kNotSent);
    }
}

}  // namespace BUDDY_
