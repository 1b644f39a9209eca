#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace test {

// A proxy program of the system's packages (tinyproxy, microsocks) run on a free loopback port for the life of a
// test, and stopped by its process id at the end.
class ProxyProcess {
public:
    using Arguments = std::function<std::vector<std::string>(std::uint16_t port)>;

    // Starts the program that `arguments` name for a port, trying other ports while one is taken.
    explicit ProxyProcess(const Arguments& arguments);
    ~ProxyProcess();
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    // Whether it runs and accepts connections.
    bool Started() const { return m_pid > 0; }
    std::uint16_t Port() const { return m_port; }
    // "127.0.0.1:port".
    std::string Address() const;

private:
    bool TryStart(const std::vector<std::string>& argv);
    void Stop();

    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

// Whether `program` is on PATH.
bool ProgramExists(const std::string& program);

// Removes the proxy variables of the environment, which a request with the system's proxy settings honours, so
// that loopback requests of a test go straight to their server. Call before the test starts threads.
void ClearProxyEnvironment();

// tinyproxy admitting loopback clients; with a user name it demands Basic authentication. Its configuration file
// goes into `folder`.
std::unique_ptr<ProxyProcess> StartTinyproxy(const TempFolder& folder, const std::string& user = "",
                                             const std::string& password = "");
// microsocks, a SOCKS5 proxy without authentication.
std::unique_ptr<ProxyProcess> StartMicrosocks();

}  // namespace test
