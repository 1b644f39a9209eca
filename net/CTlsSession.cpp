/*
 * Runs one OpenSSL client session over a socket, through a BIO made for that socket. Create ties
 * the three together, Connect performs the handshake, and Write and Read then carry the data.
 * VerifyResult and PeerCommonName only report on the peer; accepting or refusing it is left to the
 * caller.
 */
#include "net/CTlsSession.h"

#include <openssl/crypto.h>
#include <openssl/x509.h>

#include "net/CTlsContext.h"
#include "net/SocketBio.h"

namespace {

std::optional<std::string> FirstCommonName(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting from -1 searches from the first entry; a negative index means that the subject has
    // no common name.
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0) {
        return std::nullopt;
    }
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* text = nullptr;
    const int length = data ? ASN1_STRING_to_UTF8(&text, data) : -1;
    if (length < 0) {
        return std::nullopt;
    }
    // The explicit length keeps a zero byte inside the name: the bytes 'a', 0, 'b' stay three,
    // where a C string would end after one.
    std::string name(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    OPENSSL_free(text);
    return name;
}

}  // namespace

std::unique_ptr<CTlsSession> CTlsSession::Create(const CTlsContext& context, int socket) {
    SSL* ssl = SSL_new(context.Get());
    if (!ssl) {
        return nullptr;
    }
    BIO* bio = net::NewSocketBio(socket);
    if (!bio) {
        SSL_free(ssl);
        return nullptr;
    }
    // The session owns the BIO from here on. With the same BIO for both directions a single
    // reference is taken over, and SSL_free releases it.
    SSL_set_bio(ssl, bio, bio);
    return std::unique_ptr<CTlsSession>(new CTlsSession(ssl));
}

CTlsSession::CTlsSession(SSL* ssl) : m_ssl(ssl) {}

CTlsSession::~CTlsSession() {
    SSL_free(m_ssl);
}

int CTlsSession::Connect(int& error) {
    std::lock_guard lock(m_mutex);
    const int result = SSL_connect(m_ssl);
    // SSL_get_error looks at the session's state and this thread's error queue, so it runs under
    // the same lock, before another call can change the session.
    error = SSL_get_error(m_ssl, result);
    return result;
}

int CTlsSession::Write(const void* bytes, int length, int& error) {
    std::lock_guard lock(m_mutex);
    const int result = SSL_write(m_ssl, bytes, length);
    error = SSL_get_error(m_ssl, result);
    return result;
}

int CTlsSession::Read(void* bytes, int length, int& error) {
    std::lock_guard lock(m_mutex);
    const int result = SSL_read(m_ssl, bytes, length);
    error = SSL_get_error(m_ssl, result);
    return result;
}

int CTlsSession::Pending() {
    std::lock_guard lock(m_mutex);
    return SSL_pending(m_ssl);
}

void CTlsSession::StopAutoRetry() {
    std::lock_guard lock(m_mutex);
    SSL_clear_mode(m_ssl, SSL_MODE_AUTO_RETRY);
}

long CTlsSession::VerifyResult() {
    std::lock_guard lock(m_mutex);
    return SSL_get_verify_result(m_ssl);
}

bool CTlsSession::PeerCommonName(std::optional<std::string>& commonName) {
    X509* certificate = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The get1 call adds a reference, so the certificate can be examined after the lock is
        // released and must be freed below. Without a certificate `commonName` keeps its old
        // value.
        certificate = SSL_get1_peer_certificate(m_ssl);
    }
    if (!certificate) {
        return false;
    }
    commonName = FirstCommonName(certificate);
    X509_free(certificate);
    return true;
}
