#pragma once

#include <openssl/ssl.h>

#include <memory>

class CClient;

// The TLS client context: TLS 1.2 and later, and one CA certificate, from the program's resources, in its store.
// No verification mode is set, so a handshake accepts any certificate and records the verification result; the
// connection refuses the peer afterwards (CNetSocket::VerifyPeer). Shared read-only once made.
class CTlsContext {
public:
    explicit CTlsContext(SSL_CTX* context);
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    SSL_CTX* Get() const { return m_context; }

private:
    SSL_CTX* m_context;
};

// Makes a context with the CA certificate that `client` loads: the primary one when the realm is the business
// service's default TLS host, else the other. A certificate that cannot be read or stored is logged and the context
// made all the same; every certificate check then fails. Null only when OpenSSL cannot make a context.
std::unique_ptr<CTlsContext> CreateTlsContext(CClient* client);

// The process's context, made with `client` at the first call and kept until the process ends.
CTlsContext* GetTlsContext(CClient* client);
