#pragma once

#include <sys/socket.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// What a resolution asks for: AF_*, SOCK_* and IPPROTO_* values, 0 for any.
struct AddressHints {
    int family = 0;
    int socketType = 0;
    int protocol = 0;
};

// One answer of a resolution: a socket address of the family it names.
struct ResolvedAddress {
    int family = 0;
    sockaddr_storage address{};
};

// getaddrinfo: resolves `host` (a name or a dotted address) and `service` (a decimal port; empty for port 0) into
// `results`, in the resolver's order. Gives 0, or a Winsock code (WSAHOST_NOT_FOUND, WSANO_DATA, ...) that also
// becomes the thread's socket error.
int GetAddrInfo(const std::string& host, const std::string& service, const AddressHints& hints,
                std::vector<ResolvedAddress>& results);

// Where GetAddrInfo hands its work; tests install a table so that no name goes to the network.
class IAddressResolver {
public:
    virtual ~IAddressResolver() = default;
    virtual int Resolve(const std::string& host, const std::string& service, const AddressHints& hints,
                        std::vector<ResolvedAddress>& results) = 0;
};

// Installs `resolver` for the whole process; null restores the system's.
void SetAddressResolver(IAddressResolver* resolver);

// Answers, for the lifetime of a scope, from a table that the test fills, and records every request. A host that
// is not in the table is not found. Answers are given as they were added, whatever the hints ask for.
class ScopedAddressResolver final : public IAddressResolver {
public:
    ScopedAddressResolver();
    ~ScopedAddressResolver() override;
    ScopedAddressResolver(const ScopedAddressResolver&) = delete;
    ScopedAddressResolver& operator=(const ScopedAddressResolver&) = delete;

    // `address` is a dotted IPv4 or a colon-separated IPv6 address; the port of the answer is the service's.
    void Add(const std::string& host, const std::string& address);

    int Resolve(const std::string& host, const std::string& service, const AddressHints& hints,
                std::vector<ResolvedAddress>& results) override;

    // Every (host, service) asked for, in order.
    std::vector<std::pair<std::string, std::string>> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_table;
    std::vector<std::pair<std::string, std::string>> m_requests;
};

}  // namespace plat
