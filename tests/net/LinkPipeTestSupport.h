#pragma once

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/LinkTestSupport.h"
#include "tests/support/TcpCounters.h"

namespace test {

// The link with a pipe to the local supernode, driven cycle by cycle. While it awaits a keep-alive's answer, the link
// reads the pipe once per cycle without waiting, so a test that has the service write on the pipe runs the next
// cycle only once the bytes have arrived: the link then reads them at a tick the test knows. An idle link reads them
// as they arrive, the clock standing still.
class LinkPipeTest : public LinkTest {
protected:
    void AttachPipe(const std::string& initial = {}) {
        m_pipe = ConnectPipe(initial);
        m_pipeBytesSeen = 0;
    }

    // The service writes `bytes` on the pipe and the link reads them, at the latest in its next cycle, one cycle on.
    void ServiceSays(const std::string& bytes) {
        ASSERT_TRUE(m_service.SendOnPipe(bytes));
        ASSERT_TRUE(PipeReadable());
        AdvanceBy(kCycleMs);
    }

    // Waits in real time, up to 10 s, until the link's end of the pipe has bytes, or the end of the stream, to read,
    // or has received bytes since the last look: an idle link reads them as they arrive, maybe before the look.
    bool PipeReadable() {
        const int socket = m_pipe->GetReadSocket();
        const bool arrived = Eventually([&] {
            pollfd watched{socket, POLLIN, 0};
            return ::poll(&watched, 1, 0) == 1 || TcpBytesReceived(socket) > m_pipeBytesSeen;
        });
        m_pipeBytesSeen = TcpBytesReceived(socket);
        return arrived;
    }

    // Runs the cycle at `tick`, at least one cycle ahead.
    void AdvanceTo(std::uint64_t tick) {
        ASSERT_GE(tick, Now() + kCycleMs);
        AdvanceBy(tick - Now());
    }

    // Runs cycles `stepMs` apart until `done` holds and gives the tick of the cycle after which it held; 0 when it
    // did not hold within `maxMs`.
    std::uint64_t TickWhen(const std::function<bool()>& done, std::uint64_t stepMs, std::uint64_t maxMs) {
        for (std::uint64_t passed = 0; passed < maxMs && !done() && !HasFatalFailure(); passed += stepMs) {
            AdvanceBy(stepMs);
        }
        return done() ? Now() : 0;
    }

    // Runs cycles `stepMs` apart for `ms`.
    void RunFor(std::uint64_t ms, std::uint64_t stepMs) {
        TickWhen([] { return false; }, stepMs, ms);
    }

    std::shared_ptr<CTcpConnectionWin32> m_pipe;
    // What the link's end of the pipe had received at the last look.
    std::uint64_t m_pipeBytesSeen = 0;
};

}  // namespace test
