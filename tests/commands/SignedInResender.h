#pragma once

#include <cstdint>
#include <memory>

#include "messaging/CMessageManager.h"
#include "net/CNetworkDispatcher.h"
#include "net/CNetworkJob.h"
#include "tests/support/RecordingClient.h"

namespace test {

// Answers the client as a signed-in sender whose resends run: `manager` drains the replays, the server's time is
// fixed, and posted network jobs go to `runner` while it lives.
inline void AnswerAsSignedInResender(RecordingClient& client,
                                     const std::shared_ptr<MESSAGING::CMessageManager>& manager,
                                     const std::shared_ptr<CNetworkDispatcher>& runner) {
    client.SetResult("GetMessageManager", manager);
    client.SetResult("GetSessionState", SessionState::SignedIn);
    client.SetResult("ToServerTime", std::int64_t{1700000000});
    client.On("PostNetworkJob", [weak = std::weak_ptr(runner)](const std::shared_ptr<CNetworkJob>& job) {
        const auto runner = weak.lock();
        if (runner) {
            runner->AddJob(job);
        }
        return runner != nullptr;
    });
}

}  // namespace test
