/*
 * Starts a proxy program on a free loopback port and waits until it can be connected to. FreePort
 * finds a port, the caller's Command turns it into an argument vector, and WaitUntilListening
 * polls the child until it accepts or ends; the constructor repeats this with a new port while no
 * attempt succeeds. StartTinyproxy and StartMicrosocks supply such commands. A non-null result
 * from them doesn't mean a listening proxy, so callers check IsRunning as well.
 */
#include "tests/support/ProxyProcess.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/ScopedFd.h"

namespace test {
namespace {

// With the start limit this bounds the constructor's wait: at worst 5 attempts of 10 s, about 50
// s.
constexpr int kAttempts = 5;
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kProbeInterval = std::chrono::milliseconds(20);

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port nobody listens on right now: the system's choice for a socket bound to port 0.
std::uint16_t FreePort() {
    // The socket never listens and closes on return, which frees the port for the program but
    // leaves a gap in which another process can take it; hence the retries.
    ScopedFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

bool Accepts(const sockaddr_in& address) {
    ScopedFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

ProxyProcess::ProxyProcess(const Command& command) {
    for (int attempt = 0; attempt < kAttempts && !m_process; ++attempt) {
        const std::uint16_t port = FreePort();
        // Left at the last port tried even when all attempts fail, so the address is of use only
        // while IsRunning.
        m_address = Loopback(port);
        auto process = std::make_unique<ChildProcess>(command(port));
        if (process->IsRunning() && WaitUntilListening(*process)) {
            m_process = std::move(process);
        }
    }
}

// A program that ended before it listened lost its port to someone else (or failed for good).
bool ProxyProcess::WaitUntilListening(ChildProcess& process) const {
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (process.HasExited()) {
            return false;
        }
        if (Accepts(m_address)) {
            // Asked again after the connect: if the child lost the port, the process that took it
            // may have accepted the probe.
            return !process.HasExited();
        }
        std::this_thread::sleep_for(kProbeInterval);
    }
    return false;
}

std::string ProxyProcess::ServerText() const {
    return "127.0.0.1:" + std::to_string(ntohs(m_address.sin_port));
}

bool ProxyProcess::IsInstalled(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Empty PATH entries are skipped, not read as the current folder.
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<ProxyProcess> StartTinyproxy(const TempFolder& folder, const std::string& user,
                                             const std::string& password) {
    if (!ProxyProcess::IsInstalled("tinyproxy")) {
        return nullptr;
    }
    const std::string base = folder.Path().string();
    return std::make_unique<ProxyProcess>([&](std::uint16_t port) {
        // The file is named by port, and closed when this function returns, so the settings are
        // written out before the child starts.
        const std::string config = base + "/tinyproxy-" + std::to_string(port) + ".conf";
        std::ofstream file(config, std::ios::trunc);
        file << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 16\nAllow 127.0.0.1\n"
             << "DisableViaHeader Yes\nLogLevel Error\nLogFile \"" << base << "/tinyproxy.log\"\n";
        if (!user.empty()) {
            file << "BasicAuth " << user << " " << password << "\n";
        }
        // -d keeps tinyproxy in the foreground, so the child being watched is the proxy itself.
        return std::vector<std::string>{"tinyproxy", "-d", "-c", config};
    });
}

std::unique_ptr<ProxyProcess> StartMicrosocks(const std::string& user, const std::string& password) {
    if (!ProxyProcess::IsInstalled("microsocks")) {
        return nullptr;
    }
    return std::make_unique<ProxyProcess>([&](std::uint16_t port) {
        std::vector<std::string> argv{"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
        if (!user.empty()) {
            argv.insert(argv.end(), {"-u", user, "-P", password});
        }
        return argv;
    });
}

void ClearProxyEnvironment() {
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

}  // namespace test
