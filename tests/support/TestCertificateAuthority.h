#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace test {

// A certificate with its private key, both PEM-armoured.
struct PemIdentity {
    std::string certificate;
    std::string privateKey;
};

// A certificate authority made at test time (P-256 keys, SHA-256 signatures), issuing server certificates.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& name);

    const std::string& CertificatePem() const { return m_certificatePem; }
    // A server certificate whose subject's common name is `commonName` (none when empty), valid from `validFrom` to
    // `validTo` seconds from now.
    PemIdentity Issue(const std::string& commonName, long validFrom = -3600, long validTo = 86400) const;

    // The authorities the tests of one process share, one trusted by the client under test and one not: keys are
    // slow to make under the sanitizers.
    static const TestCertificateAuthority& Trusted();
    static const TestCertificateAuthority& Untrusted();

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
    std::unique_ptr<X509, decltype(&X509_free)> m_certificate;
    std::string m_certificatePem;
};

}  // namespace test
