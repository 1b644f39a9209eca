#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A certificate and its private key, for a TLS test server.
struct TlsIdentity {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> key;

    std::string CertificatePem() const;
    std::string PrivateKeyPem() const;
};

// A certificate authority made at test time (P-256 keys, SHA-256 signatures) and the server certificates it
// issues. Nothing of it is stored beyond the files a test asks for.
class TestCertificateAuthority {
public:
    // An empty name gives the authority a unique one, as two real authorities have.
    explicit TestCertificateAuthority(const std::string& name = "");

    const std::string& CertificatePem() const { return m_pem; }
    void WritePem(const std::filesystem::path& path) const;

    // A server certificate whose subject's common name is `commonName` (none when empty), without alternative
    // names, valid from `validFrom` to `validTo` seconds around now (both may be negative: an expired one).
    TlsIdentity Issue(const std::string& commonName, long validFrom = -3600, long validTo = 30 * 86400) const;
    // A server certificate for `names` (host names, or addresses given as "IP:127.0.0.1") as alternative names,
    // the first also its common name, valid from `fromDays` to `toDays` days around now.
    TlsIdentity IssueFor(const std::vector<std::string>& names, int fromDays = -1, int toDays = 30) const;
    // A certificate for `names` that no authority signed: it signs itself.
    static TlsIdentity SelfSigned(const std::vector<std::string>& names);

    // The authorities the tests of one process share, one trusted by the client under test and one not: keys are
    // slow to make under the sanitizers.
    static const TestCertificateAuthority& Trusted();
    static const TestCertificateAuthority& Untrusted();

private:
    TlsIdentity m_authority;
    std::string m_pem;
};

}  // namespace test
