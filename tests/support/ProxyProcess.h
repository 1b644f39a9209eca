#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace test {

// A proxy program from the system's packages (tinyproxy, microsocks) listening on a loopback port found free for
// it; ended with the object.
class ProxyProcess {
public:
    // The program's argument vector for a port.
    using Command = std::function<std::vector<std::string>(std::uint16_t port)>;

    // Starts the program and waits, up to 10 s of real time, until it accepts connections; a port that another
    // process took meanwhile is given up for a new one. Not running when the program never listened.
    explicit ProxyProcess(const Command& command);

    bool IsRunning() const { return m_process != nullptr; }
    const sockaddr_in& Address() const { return m_address; }
    // "127.0.0.1:port", as the proxy settings name it.
    std::string ServerText() const;

    // Whether `program` is found on PATH.
    static bool IsInstalled(const std::string& program);

private:
    bool WaitUntilListening(ChildProcess& process) const;

    std::unique_ptr<ChildProcess> m_process;
    sockaddr_in m_address{};
};

}  // namespace test
