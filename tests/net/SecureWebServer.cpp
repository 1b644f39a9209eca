/*
 * Serves HTTPS on loopback under the given host names, with the tests' own authority as the HTTPS
 * trust file meanwhile.
 */
#include "tests/net/SecureWebServer.h"

#include <vector>

#include "tests/support/TestCertificateAuthority.h"

namespace test {

SecureWebServer::SecureWebServer(LoopbackHttpServer::Handler handler, std::initializer_list<std::string> hosts) {
    const TestCertificateAuthority& authority = TestCertificateAuthority::Trusted();
    authority.WritePem(m_folder / "ca.pem");
    plat::SetHttpsCaFile((m_folder / "ca.pem").string());
    m_server =
        std::make_unique<LoopbackHttpServer>(std::move(handler), authority.IssueFor(std::vector<std::string>(hosts)));
    for (const std::string& host : hosts) {
        // Routes need the port the server listens on, so they can be added only once it exists.
        m_routes.Add(host, plat::INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", m_server->Port());
    }
}

SecureWebServer::~SecureWebServer() {
    plat::SetHttpsCaFile("");
}

}  // namespace test
