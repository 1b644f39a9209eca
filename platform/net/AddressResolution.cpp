/*
 * Resolves host names through the system's getaddrinfo or through an installed resolver, and
 * reports failures as Winsock codes. GetAddrInfo clears the results, picks the resolver from a
 * process-wide atomic pointer and stores the outcome as the thread's socket error, 0 on success
 * included. ScopedAddressResolver puts itself into that pointer when constructed and answers from
 * its table, with one mutex guarding both the table and the request log. Its destructor sets the
 * pointer to null, whichever resolver was there before.
 */
#include "platform/net/AddressResolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/net/Winsock.h"

namespace plat {
namespace {

// Null selects the system's resolver. The pointer does not own its object, which has to outlive
// the calls that use it.
std::atomic<IAddressResolver*> g_resolver{nullptr};

int ToWinsockError(int error) {
    switch (error) {
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return WSANO_DATA;
        case EAI_FAMILY:
            return WSAEAFNOSUPPORT;
        case EAI_SOCKTYPE:
            return WSAESOCKTNOSUPPORT;
        case EAI_SERVICE:
            return WSATYPE_NOT_FOUND;
        case EAI_BADFLAGS:
            return WSAEINVAL;
        case EAI_MEMORY:
            return WSA_NOT_ENOUGH_MEMORY;
        // EAI_FAIL and EAI_SYSTEM are among the codes that land here; errno is not consulted for
        // the latter.
        default:
            return WSANO_RECOVERY;
    }
}

int ResolveWithSystem(const std::string& host, const std::string& service, const AddressHints& hints,
                      std::vector<ResolvedAddress>& results) {
    // Flags stay 0. With a socket type of 0, getaddrinfo usually lists an address once per socket
    // type, so the results may hold the same address several times.
    addrinfo request{};
    request.ai_family = hints.family;
    request.ai_socktype = hints.socketType;
    request.ai_protocol = hints.protocol;
    addrinfo* list = nullptr;
    const int error = ::getaddrinfo(host.c_str(), service.empty() ? nullptr : service.c_str(), &request, &list);
    if (error != 0) {
        return ToWinsockError(error);
    }
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        ResolvedAddress result;
        result.family = entry->ai_family;
        // The copy is bounded by both sizes: an IPv4 entry fills 16 bytes and the rest of the
        // storage stays zero.
        std::memcpy(&result.address, entry->ai_addr, std::min<std::size_t>(entry->ai_addrlen, sizeof result.address));
        results.push_back(result);
    }
    ::freeaddrinfo(list);
    return 0;
}

// The scripted answer for `address` at the service's port; family 0 when the text is no address.
ResolvedAddress MakeAnswer(const std::string& address, const std::string& service) {
    ResolvedAddress result;
    // "80" becomes the bytes 00 50 in network order; an empty service gives port 0.
    const auto port = htons(static_cast<std::uint16_t>(std::atoi(service.c_str())));
    // Both pointers view the same storage. The branch whose text parses fills in the family and
    // the port, at the offsets of its own structure.
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(&result.address);
    auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&result.address);
    if (::inet_pton(AF_INET, address.c_str(), &ipv4->sin_addr) == 1) {
        result.family = ipv4->sin_family = AF_INET;
        ipv4->sin_port = port;
    } else if (::inet_pton(AF_INET6, address.c_str(), &ipv6->sin6_addr) == 1) {
        result.family = ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = port;
    }
    return result;
}

}  // namespace

int GetAddrInfo(const std::string& host, const std::string& service, const AddressHints& hints,
                std::vector<ResolvedAddress>& results) {
    results.clear();
    IAddressResolver* resolver = g_resolver.load();
    const int error =
        resolver ? resolver->Resolve(host, service, hints, results) : ResolveWithSystem(host, service, hints, results);
    WSASetLastError(error);
    return error;
}

void SetAddressResolver(IAddressResolver* resolver) {
    g_resolver.store(resolver);
}

ScopedAddressResolver::ScopedAddressResolver() {
    SetAddressResolver(this);
}

ScopedAddressResolver::~ScopedAddressResolver() {
    SetAddressResolver(nullptr);
}

void ScopedAddressResolver::Add(const std::string& host, const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_table.emplace_back(host, address);
}

int ScopedAddressResolver::Resolve(const std::string& host, const std::string& service, const AddressHints&,
                                   std::vector<ResolvedAddress>& results) {
    std::lock_guard lock(m_mutex);
    // Recorded before the lookup, so that requests for unknown hosts show up in Requests too.
    m_requests.emplace_back(host, service);
    for (const auto& [name, address] : m_table) {
        if (name == host) {
            // The search goes on after a match: a host added twice gives two answers, in the order
            // they were added.
            results.push_back(MakeAnswer(address, service));
        }
    }
    // Emptiness stands for "not found" only because GetAddrInfo clears the results beforehand; a
    // direct caller must pass an empty vector.
    return results.empty() ? WSAHOST_NOT_FOUND : 0;
}

std::vector<std::pair<std::string, std::string>> ScopedAddressResolver::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

}  // namespace plat
