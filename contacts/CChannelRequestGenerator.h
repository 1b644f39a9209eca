#pragma once

#include <memory>
#include <mutex>

class CBManager;
class CClient;

namespace BUDDY_ {

class CChannel;

// Makes the users fetch of one channel for its manager: the job comes from the function the controller wired into
// the channel's list (a lower library cannot make it) and runs on the client's network job runner.
class CChannelRequestGenerator {
public:
    // Set before each request.
    void SetTarget(CClient* client, std::weak_ptr<CChannel> channel);
    // Posts the job, which reports to `manager`; when no job can be made or posted, the manager hears at once.
    void RequestUsers(const std::shared_ptr<CBManager>& manager);

    // The code of a fetch that could not be sent.
    static constexpr int kNotSent = 8;

private:
    std::mutex m_mutex;
    CClient* m_client = nullptr;
    std::weak_ptr<CChannel> m_channel;
};

}  // namespace BUDDY_
