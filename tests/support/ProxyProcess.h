#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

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

// tinyproxy admitting loopback clients, its configuration and log in `folder`; with a user name it demands Basic
// authentication. Null when the program is not installed.
std::unique_ptr<ProxyProcess> StartTinyproxy(const TempFolder& folder, const std::string& user = "",
                                             const std::string& password = "");
// microsocks, a SOCKS5 proxy, asking for the user name and password when one is given. Null when the program is not
// installed.
std::unique_ptr<ProxyProcess> StartMicrosocks(const std::string& user = "", const std::string& password = "");

// Removes the proxy variables of the environment, which a request with the system's proxy settings honours, so
// that loopback requests of a test go straight to their server. Call before the test starts threads.
void ClearProxyEnvironment();

}  // namespace test
