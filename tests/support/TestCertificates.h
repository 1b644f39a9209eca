#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A server's certificate and key for a TLS test server.
struct TlsIdentity {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> key;
};

// A certificate authority made at test time (P-256 keys, SHA-256 signatures), and the server certificates it
// issues. Nothing of it is stored beyond the files a test asks for.
class TestCertificateAuthority {
public:
    TestCertificateAuthority();

    // The authority's certificate as PEM, for a client to trust.
    void WritePem(const std::filesystem::path& path) const;

    // A server certificate for `names` (host names, or IP addresses given as "IP:127.0.0.1"), valid from
    // `fromDays` to `toDays` days around now (both may be negative: an expired certificate).
    TlsIdentity Issue(const std::vector<std::string>& names, int fromDays = -1, int toDays = 30) const;

    // A certificate for `names` that no authority signed: it signs itself.
    static TlsIdentity SelfSigned(const std::vector<std::string>& names);

private:
    TlsIdentity m_authority;
};

}  // namespace test
