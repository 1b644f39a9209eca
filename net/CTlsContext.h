#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <mutex>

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

// The holder of the process's context, one of the process-wide objects: the context is made at the first request
// and freed with the holder.
class TlsContextHolder {
public:
    // The context, made with `client` at the first call; null when it could not be made. Callable from any thread.
    CTlsContext* Get(CClient* client);

private:
    std::once_flag m_made;
    std::unique_ptr<CTlsContext> m_context;
};

// The process's context (its TlsContextHolder's).
CTlsContext* GetTlsContext(CClient* client);
