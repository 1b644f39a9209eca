#pragma once

#include <atomic>

#include "tests/app/ControllerFixture.h"

namespace test {

// A controller whose message notifications the test's thread takes as the frame's UI thread takes them: each one
// gives the queued incoming messages their turn.
class ListeningController : public TestController {
public:
    using TestController::TestController;

    void PostMessageNotification(int /*kind*/) override { m_notified = true; }
    void TakeNotifications() {
        if (m_notified.exchange(false)) {
            StartNextQueuedMessage();
        }
    }

private:
    std::atomic<bool> m_notified{false};
};

}  // namespace test
