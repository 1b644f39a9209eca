/*
 * Builds a router from a network namespace, veth pairs, nftables chains and a miniupnpd child
 * process. The constructor runs Start, whose steps depend on their order: namespace, adapters,
 * configuration files, packet rules, daemon, then polling over HTTP until the daemon answers. The
 * first step that fails ends the sequence, and its reason is kept for Failure(). Ruleset() reads
 * the live rules back through a file in the same temporary folder.
 */
#include "tests/net/MiniUpnpdGateway.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/net/NetworkNamespace.h"
#include "tests/support/ScopedFd.h"

namespace test {

namespace {

constexpr const char* kDaemon = "/usr/sbin/miniupnpd";
constexpr const char* kNft = "/usr/sbin/nft";
// Must equal http_port in kConfiguration, just as g0 and wan0 there must match the adapters made
// by MakeNetwork.
constexpr int kHttpPort = 5000;

// The names miniupnpd's nftables back end uses by default.
constexpr const char* kRuleset = R"(table inet filter {
    chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
    chain miniupnpd { }
    chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
    chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
    chain prerouting_miniupnpd { }
    chain postrouting_miniupnpd { }
}
)";

// Secure mode: a client maps ports to itself only.
constexpr const char* kConfiguration = R"(ext_ifname=wan0
listening_ip=g0
http_port=5000
enable_natpmp=no
enable_upnp=yes
secure_mode=yes
system_uptime=no
uuid=6f1d3c52-0e7a-4a43-9d25-7d2b1c8e4a10
allow 1024-65535 10.30.0.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
)";

// Unique among the processes of a test run that go on beside each other.
std::string NamespaceName() {
    static std::atomic<int> made = 0;
    return "talvik-gw-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// One HTTP request for the router's description: true once it answers 200.
bool DescriptionAnswers() {
    const ScopedFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Without this limit a daemon that accepts but never replies would block recv for good, and
    // the deadline in WaitUntilAnswering would not be tested again.
    const timeval limit{1, 0};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kHttpPort);
    ::inet_pton(AF_INET, MiniUpnpdGateway::kInside, &address.sin_addr);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    const std::string request = "GET /rootDesc.xml HTTP/1.0\r\n\r\n";
    if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return false;
    }
    char head[32] = {};
    // Reads up to 31 bytes, enough for a status line such as HTTP/1.1 200 OK, and leaves the last
    // zero of head as the string's end. MSG_WAITALL keeps a reply that arrives in pieces from
    // being judged by its first bytes.
    const ssize_t count = ::recv(socket.Get(), head, sizeof head - 1, MSG_WAITALL);
    return count > 0 && std::string(head).find(" 200 ") != std::string::npos;
}

}  // namespace

MiniUpnpdGateway::MiniUpnpdGateway() : m_namespace(NamespaceName()) {
    m_failure = Start();
}

MiniUpnpdGateway::~MiniUpnpdGateway() {
    // The daemon goes first: deleting a named namespace removes just its name while a process
    // still runs inside, and the adapters would stay.
    m_daemon.reset();
    if (m_namespaceMade) {
        Ip({"netns", "del", m_namespace});
    }
}

std::string MiniUpnpdGateway::Start() {
    if (::access(kDaemon, X_OK) != 0 || ::access(kNft, X_OK) != 0) {
        return "miniupnpd or nftables is not installed (scripts/setup installs both)";
    }
    // Stored in the member before the adapters are made, so the destructor also deletes the
    // namespace when a later step fails.
    m_namespaceMade = Ip({"netns", "add", m_namespace});
    if (!m_namespaceMade || !MakeNetwork()) {
        return "no named network namespace with virtual adapters can be made here";
    }
    WriteConfiguration();
    if (!Run({"ip", "netns", "exec", m_namespace, kNft, "-f", (m_folder / "ruleset.nft").string()})) {
        return "nftables cannot make the router's chains here";
    }
    // The ip command replaces itself with the daemon and -d keeps that in the foreground, so the
    // child process is miniupnpd itself and HasExited speaks of it.
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"ip", "netns", "exec", m_namespace, kDaemon, "-d", "-f",
                                 (m_folder / "miniupnpd.conf").string(), "-P", (m_folder / "miniupnpd.pid").string()});
    if (!WaitUntilAnswering()) {
        return "miniupnpd did not start here";
    }
    return {};
}

bool MiniUpnpdGateway::MakeNetwork() const {
    const std::string& n = m_namespace;
    return Ip({"link", "add", "c0", "type", "veth", "peer", "name", "g0", "netns", n}) &&
           Ip({"addr", "add", std::string(kClient) + "/24", "dev", "c0"}) && Ip({"link", "set", "c0", "up"}) &&
           Ip({"link", "set", "lo", "up"}) && Ip({"route", "add", "default", "via", kInside, "dev", "c0"}) &&
           Ip({"-n", n, "addr", "add", std::string(kInside) + "/24", "dev", "g0"}) &&
           Ip({"-n", n, "link", "set", "g0", "up"}) && Ip({"-n", n, "link", "set", "lo", "up"}) &&
           Ip({"-n", n, "link", "add", "wan0", "type", "veth", "peer", "name", "wan1"}) &&
           Ip({"-n", n, "addr", "add", std::string(kOutside) + "/24", "dev", "wan0"}) &&
           Ip({"-n", n, "link", "set", "wan0", "up"}) && Ip({"-n", n, "link", "set", "wan1", "up"});
}

void MiniUpnpdGateway::WriteConfiguration() const {
    std::ofstream(m_folder / "ruleset.nft") << kRuleset;
    std::ofstream(m_folder / "miniupnpd.conf") << kConfiguration;
}

bool MiniUpnpdGateway::WaitUntilAnswering() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Tested first so that a daemon that quits at once is reported without waiting out the 10
        // seconds.
        if (m_daemon->HasExited()) {
            return false;
        }
        if (DescriptionAnswers()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string MiniUpnpdGateway::Ruleset() const {
    const std::filesystem::path listing = m_folder / "ruleset.txt";
    // A failed listing gives an empty text, in which no rule is found either; a caller that checks
    // that a rule is gone should also look for something that must remain.
    if (!Run({"ip", "netns", "exec", m_namespace, kNft, "list", "ruleset"}, listing.string())) {
        return {};
    }
    std::ifstream file(listing);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace test
