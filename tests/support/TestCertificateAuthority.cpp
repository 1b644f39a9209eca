/*
 * Builds X.509 certificates in memory with OpenSSL for TLS tests. MakeCertificate does the common
 * work: it fills in the fields, adds the extensions of an authority or of a server, and signs
 * last. The constructor makes a self-signed authority, whose key and certificate Issue and
 * IssueFor then use to sign a server certificate with a fresh key of its own. SelfSigned passes no
 * issuer, so the certificate's own key signs it.
 */
#include "tests/support/TestCertificateAuthority.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace test {
namespace {

constexpr long kSecondsPerDay = 24 * 60 * 60;

// The deleter goes in with the pointer, so the key is freed with its last holder, be that an
// identity or a copy of it.
std::shared_ptr<EVP_PKEY> MakeKey() {
    return std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

// Builds the extension from OpenSSL's configuration syntax, where a leading "critical," marks it
// critical. The context names both certificates because some values are computed from them. Throws
// when OpenSSL cannot parse the value.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) {
        throw std::runtime_error("bad certificate extension " + value);
    }
    // X509_add_ext appends a copy (-1 is the end), so the extension made here still has to be
    // freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string AltNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) {
            text += ',';
        }
        text += name.rfind("IP:", 0) == 0 ? name : "DNS:" + name;
    }
    return text;
}

struct Subject {
    std::string commonName;  // none when empty
    std::string altNames;    // none when empty
};

// A certificate of `key`'s public half, signed by `issuerKey` as `issuer`; an authority's own when `issuer` is
// null and `authority` is set, a self-signed server certificate otherwise.
std::shared_ptr<X509> MakeCertificate(const Subject& subject, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                                      long validFrom, long validTo, bool authority) {
    std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509* raw = certificate.get();
    // Versions count from zero, so 2 is X.509 v3, the version that allows extensions.
    X509_set_version(raw, 2);
    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    // The shift leaves 63 random bits, so the serial is non-negative and fits eight DER bytes
    // without a leading zero byte.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(raw), serial >> 1);
    // Both times are offsets in seconds from now: -3600 starts the validity an hour ago.
    X509_gmtime_adj(X509_getm_notBefore(raw), validFrom);
    X509_gmtime_adj(X509_getm_notAfter(raw), validTo);
    X509_set_pubkey(raw, key);
    X509_NAME* name = X509_get_subject_name(raw);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("talvik tests"), -1, -1,
                               0);
    if (!subject.commonName.empty()) {
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(subject.commonName.c_str()), -1, -1, 0);
    }
    X509* signer = issuer ? issuer : raw;
    // Copies the signer's subject. For a self-signed certificate that is the name just built, so
    // the subject must be complete by here.
    X509_set_issuer_name(raw, X509_get_subject_name(signer));
    if (authority) {
        AddExtension(raw, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(raw, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // "hash" derives the identifier from the certificate's public key, which must already be
        // set.
        AddExtension(raw, signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(raw, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(raw, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(raw, signer, NID_ext_key_usage, "serverAuth");
        if (!subject.altNames.empty()) {
            AddExtension(raw, signer, NID_subject_alt_name, subject.altNames);
        }
    }
    // The signature covers all the fields and extensions, so nothing may change after it.
    X509_sign(raw, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

template <class Write>
std::string ToPem(Write&& write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char* data = nullptr;
    // The data pointer refers to the BIO's own memory, so the text is copied out before the BIO is
    // freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string UniqueName() {
    unsigned char tag[4];
    RAND_bytes(tag, sizeof tag);
    char name[64];
    std::snprintf(name, sizeof name, "talvik test authority %02x%02x%02x%02x", tag[0], tag[1], tag[2], tag[3]);
    return name;
}

// Without names the common name is "server" and the certificate gets no alternative names.
Subject ForNames(const std::vector<std::string>& names) {
    return Subject{names.empty() ? "server" : names.front(), AltNames(names)};
}

}  // namespace

std::string TlsIdentity::CertificatePem() const {
    return ToPem([&](BIO* bio) { PEM_write_bio_X509(bio, certificate.get()); });
}

std::string TlsIdentity::PrivateKeyPem() const {
    // A null cipher writes the key unencrypted, so a server can load it without a passphrase.
    return ToPem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

// With no issuer the authority signs itself. It is valid from a day ago to 365 days ahead, and its
// PEM text is kept so that later calls need not encode it again.
TestCertificateAuthority::TestCertificateAuthority(const std::string& name) {
    m_authority.key = MakeKey();
    m_authority.certificate = MakeCertificate(Subject{name.empty() ? UniqueName() : name, ""}, m_authority.key.get(),
                                              nullptr, nullptr, -kSecondsPerDay, 365 * kSecondsPerDay, true);
    m_pem = m_authority.CertificatePem();
}

void TestCertificateAuthority::WritePem(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary);
    out << m_pem;
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The empty alternative names keep that extension out, which leaves a client only the common name
// to match.
TlsIdentity TestCertificateAuthority::Issue(const std::string& commonName, long validFrom, long validTo) const {
    TlsIdentity identity{nullptr, MakeKey()};
    identity.certificate = MakeCertificate(Subject{commonName, ""}, identity.key.get(), m_authority.certificate.get(),
                                           m_authority.key.get(), validFrom, validTo, false);
    return identity;
}

// Turns days into the seconds MakeCertificate takes: the default -1 and 30 become -86400 and
// 2592000.
TlsIdentity TestCertificateAuthority::IssueFor(const std::vector<std::string>& names, int fromDays, int toDays) const {
    TlsIdentity identity{nullptr, MakeKey()};
    identity.certificate =
        MakeCertificate(ForNames(names), identity.key.get(), m_authority.certificate.get(), m_authority.key.get(),
                        fromDays * kSecondsPerDay, toDays * kSecondsPerDay, false);
    return identity;
}

TlsIdentity TestCertificateAuthority::SelfSigned(const std::vector<std::string>& names) {
    TlsIdentity identity{nullptr, MakeKey()};
    identity.certificate = MakeCertificate(ForNames(names), identity.key.get(), nullptr, nullptr, -kSecondsPerDay,
                                           30 * kSecondsPerDay, false);
    return identity;
}

const TestCertificateAuthority& TestCertificateAuthority::Trusted() {
    // Made on the first call and kept until the program ends; the language makes that first call
    // safe from several threads.
    static const TestCertificateAuthority authority("talvik test CA");
    return authority;
}

const TestCertificateAuthority& TestCertificateAuthority::Untrusted() {
    static const TestCertificateAuthority authority("talvik other CA");
    return authority;
}

}  // namespace test
