#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CTlsContext;

// The OpenSSL session of one socket. Every call on it holds its lock, because the supernode link writes on one
// session from its sending threads while its receiving thread reads from it.
class CTlsSession {
public:
    // A client session on the connected socket `socket`, through the layer's socket functions; null when OpenSSL
    // cannot make one.
    static std::unique_ptr<CTlsSession> Create(const CTlsContext& context, int socket);
    ~CTlsSession();
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    // SSL_connect, SSL_write and SSL_read; `error` receives SSL_get_error of the result (SSL_ERROR_NONE on success).
    int Connect(int& error);
    int Write(const void* bytes, int length, int& error);
    int Read(void* bytes, int length, int& error);
    // The count of decrypted bytes waiting to be read.
    int Pending();
    // From now on a read that takes a record without application data (a session ticket, say) returns with
    // SSL_ERROR_WANT_READ rather than waiting on the socket for the next record: a reader that polls the socket
    // before it reads never waits in the read for data that may not come.
    void StopAutoRetry();
    // The certificate verification result of the handshake (X509_V_OK when it verified).
    long VerifyResult();
    // Whether the peer presented a certificate, and the UTF-8 text of its subject's first common name, if any.
    bool PeerCommonName(std::optional<std::string>& commonName);

private:
    explicit CTlsSession(SSL* ssl);

    std::mutex m_mutex;
    SSL* m_ssl;
};
