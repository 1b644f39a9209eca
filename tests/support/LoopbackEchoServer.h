#pragma once

#include <netinet/in.h>

#include <thread>

#include "tests/support/LoopbackListener.h"
#include "tests/support/ScopedFd.h"

namespace test {

// A plain TCP server on 127.0.0.1 that sends back whatever each of its connections sends, until the peer closes:
// the service's stand-in behind a proxy.
class LoopbackEchoServer {
public:
    LoopbackEchoServer();
    ~LoopbackEchoServer();
    LoopbackEchoServer(const LoopbackEchoServer&) = delete;
    LoopbackEchoServer& operator=(const LoopbackEchoServer&) = delete;

    const sockaddr_in& Address() const { return m_listener.Address(); }

private:
    void Run();

    LoopbackListener m_listener;
    ScopedFd m_stop;
    std::thread m_thread;
};

}  // namespace test
