#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "foundation/CLock.h"

class CClient;

namespace BUDDY_ {

class CChannel;

// Channels to connect again a while after their connect failed, counted in the controller's timer ticks: a
// channel scheduled now is connected on the 30th tick from now, if it still exists then. Owned by the controller.
class CChannelReconnectQueue {
public:
    explicit CChannelReconnectQueue(CClient* client);

    void Schedule(const std::shared_ptr<CChannel>& channel);
    // Each controller tick; does nothing while the queue is idle.
    void OnTimer();
    // At a failed sign-in and at sign-out.
    void Clear();

    static constexpr std::uint64_t kDelayTicks = 30;

private:
    struct Entry {
        std::uint64_t due;
        std::weak_ptr<CChannel> channel;
        bool operator>(const Entry& other) const { return due > other.due; }
    };

    CClient* const m_client;
    THREAD_MISC::CLock m_lock;
    std::uint64_t m_ticks = 0;
    bool m_idle = true;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> m_entries;
};

}  // namespace BUDDY_
