/*
 * Keeps failed channels in a heap ordered by due tick, earliest on top, and reconnects them from
 * the controller's timer. Schedule leaves the idle state, and OnTimer returns to it once the heap
 * is empty; ticks are not counted in between, which does no harm because due times are relative to
 * m_ticks.
 */
#include "contacts/CChannelReconnectQueue.h"

#include "client/CClient.h"
#include "contacts/CChannel.h"

namespace BUDDY_ {

CChannelReconnectQueue::CChannelReconnectQueue(CClient* client) : m_client(client) {}

void CChannelReconnectQueue::Schedule(const std::shared_ptr<CChannel>& channel) {
    THREAD_MISC::CGuard guard(m_lock);
    // Scheduled at tick 5, a channel is due at 35; OnTimer increments first, so its 30th call
    // reaches that.
    m_entries.push({m_ticks + kDelayTicks, channel});
    m_idle = false;
}

void CChannelReconnectQueue::OnTimer() {
    std::vector<std::shared_ptr<CChannel>> due;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (m_idle) {
            return;
        }
        ++m_ticks;
        while (!m_entries.empty() && m_entries.top().due <= m_ticks) {
            // A channel that has been destroyed meanwhile is popped without a reconnect.
            if (auto channel = m_entries.top().channel.lock()) {
                due.push_back(std::move(channel));
            }
            m_entries.pop();
        }
        m_idle = m_entries.empty();
    }
    // The controller is called outside the queue's lock, so that it may schedule again.
    for (const auto& channel : due) {
        channel->SetConnected(true);
        channel->SetConnectRequested(true);
        m_client->ConnectChannel(channel, true, {});
    }
}

void CChannelReconnectQueue::Clear() {
    THREAD_MISC::CGuard guard(m_lock);
    m_idle = true;
    m_entries = {};
}

}  // namespace BUDDY_
