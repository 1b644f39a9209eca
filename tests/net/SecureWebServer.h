#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/inet/WinInet.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"

namespace test {

// An HTTPS server on loopback that the program reaches under the host names it uses, on the standard port, with a
// certificate of the tests' trusted authority, which HTTPS trusts for the server's lifetime.
class SecureWebServer {
public:
    SecureWebServer(LoopbackHttpServer::Handler handler, std::initializer_list<std::string> hosts);
    ~SecureWebServer();
    SecureWebServer(const SecureWebServer&) = delete;
    SecureWebServer& operator=(const SecureWebServer&) = delete;

    LoopbackHttpServer& operator*() { return *m_server; }
    LoopbackHttpServer* operator->() { return m_server.get(); }

private:
    TempFolder m_folder;
    std::unique_ptr<LoopbackHttpServer> m_server;
    plat::ScopedHttpRoutes m_routes;
};

}  // namespace test
