#pragma once

#include <string>

// What the TLS layer reads of the server configuration: CServers implements it, and the controller that owns the
// configuration installs it for the process at start-up.
class IServerRealm {
public:
    virtual ~IServerRealm() = default;
    // The name every certificate of the service carries as its common name; empty when TLS is not configured.
    virtual std::string GetRealm() = 0;
    // Whether the realm is the business service's default TLS host, whose CA certificate is the primary one.
    virtual bool IsBusinessTlsLogin() = 0;
};

namespace net {

// Installs `realm` for the whole process (null: none); whoever installs it keeps it alive until it is replaced.
void SetServerRealm(IServerRealm* realm);

// The installed realm; empty without one, so that every certificate check then fails.
std::string GetServerRealm();

}  // namespace net

// False without an installed realm.
bool IsBusinessTlsLogin();
