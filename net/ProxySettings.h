#pragma once

#include <string>

class CClient;

// The proxy settings a connection works with, read from the client's settings store once per connect. The
// password stays in memory only as long as the connect needs it and is never logged.
struct ProxySettings {
    enum class Kind { Socks5, Http, Other };

    bool enabled = false;
    std::string type;
    // "host" or "host:port".
    std::string server;
    bool authenticate = false;
    std::string userName;
    std::string password;

    // A proxy is in use when it is enabled and its server text names a host before any ':'.
    bool InUse() const;
    // "SOCKS5" in any case, a type beginning with "HTTP" in any case (HTTP and HTTPS), or another.
    Kind GetKind() const;
};

namespace net {

// The proxy settings of the client's store; none enabled without a client or a store.
ProxySettings ReadProxySettings(CClient* client);
// Whether the proxy is enabled now; a tunnelled connection asks it at every send.
bool IsProxyEnabled(CClient* client);

}  // namespace net
