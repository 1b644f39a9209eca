/*
 * Makes a throwaway certificate authority and the server certificates it issues, all in memory
 * through OpenSSL. The constructor creates a self-signed authority with a random name. Issue signs
 * a fresh key's certificate with it, while SelfSigned lets the certificate's own key sign. All
 * three go through MakeCertificate, which takes the validity in days and signs after everything
 * else is set.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace test {
namespace {

constexpr long kSecondsPerDay = 24 * 60 * 60;

std::shared_ptr<EVP_PKEY> MakeKey() {
    return std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

// The context gives OpenSSL the issuer and subject certificates for values that depend on them. A
// value it cannot parse throws, so a test does not go on with an extension left out.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) {
        throw std::runtime_error("bad certificate extension " + value);
    }
    // The certificate takes a copy, so the local extension is freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string AltNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ",") + (name.rfind("IP:", 0) == 0 ? name : "DNS:" + name);
    }
    return text;
}

// A certificate with `subject` as its common name and `key`'s public half, signed by `issuerKey` as `issuer`
// (itself when null).
std::shared_ptr<X509> MakeCertificate(const std::string& subject, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                                      int fromDays, int toDays, bool authority, const std::string& altNames) {
    std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509* raw = certificate.get();
    // The field counts from zero: 2 stands for v3, which extensions require.
    X509_set_version(raw, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // The bytes are read with the highest first, so clearing this bit keeps the serial below 2^63
    // and its DER form within eight bytes.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    // Writes into the serial that the certificate owns, so only the temporary number needs
    // freeing.
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(raw));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(raw), fromDays * kSecondsPerDay);
    X509_gmtime_adj(X509_getm_notAfter(raw), toDays * kSecondsPerDay);
    X509_set_pubkey(raw, key);
    X509_NAME* name = X509_get_subject_name(raw);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(subject.c_str()), -1,
                               -1, 0);
    X509* signer = issuer ? issuer : raw;
    // A self-signed certificate names itself as issuer, so its subject must be set before this
    // copy.
    X509_set_issuer_name(raw, X509_get_subject_name(signer));
    if (authority) {
        AddExtension(raw, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(raw, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(raw, signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(raw, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(raw, signer, NID_subject_alt_name, altNames);
    }
    // Without an issuer key the certificate's own key signs. This comes last because the signature
    // covers everything set above.
    X509_sign(raw, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    m_authority.key = MakeKey();
    // Named uniquely, as two real authorities are.
    unsigned char tag[4];
    RAND_bytes(tag, sizeof tag);
    char name[64];
    std::snprintf(name, sizeof name, "talvik test authority %02x%02x%02x%02x", tag[0], tag[1], tag[2], tag[3]);
    // Valid from yesterday to 365 days ahead, so the default 30 days of an issued certificate end
    // well before its authority's.
    m_authority.certificate = MakeCertificate(name, m_authority.key.get(), nullptr, nullptr, -1, 365, true, "");
}

void TestCertificateAuthority::WritePem(const std::filesystem::path& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    // Writes the certificate alone; the authority's private key never goes into the file.
    PEM_write_X509(file, m_authority.certificate.get());
    std::fclose(file);
}

// Each call makes a new key, so two certificates for the same names still differ in key and
// serial. The first name is also the common name.
TlsIdentity TestCertificateAuthority::Issue(const std::vector<std::string>& names, int fromDays, int toDays) const {
    TlsIdentity identity;
    identity.key = MakeKey();
    identity.certificate =
        MakeCertificate(names.empty() ? "server" : names.front(), identity.key.get(), m_authority.certificate.get(),
                        m_authority.key.get(), fromDays, toDays, false, AltNames(names));
    return identity;
}

TlsIdentity TestCertificateAuthority::SelfSigned(const std::vector<std::string>& names) {
    TlsIdentity identity;
    identity.key = MakeKey();
    // The null issuer and issuer key make MakeCertificate fall back to the certificate itself and
    // its own key.
    identity.certificate = MakeCertificate(names.empty() ? "server" : names.front(), identity.key.get(), nullptr,
                                           nullptr, -1, 30, false, AltNames(names));
    return identity;
}

}  // namespace test
