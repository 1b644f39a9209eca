#pragma once

#include <atomic>
#include <cstddef>

#include "audio/IMessageTraffic.h"
#include "tests/support/RecordingClient.h"

namespace test {

// The message manager as the audio parts see it: the answers voice activation asks for, as a test sets them, and
// the requests to end the outgoing messages, counted with whether the controller (when one is given) had heard
// of a microphone error by then.
class FakeMessageTraffic : public IMessageTraffic {
public:
    explicit FakeMessageTraffic(RecordingClient* client = nullptr) : m_client(client) {}

    bool StopAllMessagesOut() override {
        if (m_client) {
            errorsReportedBefore = m_client->Calls("OnMicError");
        }
        ++stops;
        return false;
    }
    bool IsQuiet() override { return quiet; }
    bool HasPlaying() override { return playing; }
    bool HasOutgoing() override { return outgoing; }

    std::atomic<int> stops{0};
    std::atomic<std::size_t> errorsReportedBefore{0};
    std::atomic<bool> quiet{true};
    std::atomic<bool> playing{false};
    std::atomic<bool> outgoing{false};

private:
    RecordingClient* const m_client;
};

}  // namespace test
