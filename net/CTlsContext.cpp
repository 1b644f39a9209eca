/*
 * Builds the OpenSSL client context and hands the process one shared instance of it. GetTlsContext
 * goes through the process-wide holder, whose first request runs CreateTlsContext; that narrows
 * the protocol versions and then puts the CA certificate in the context's store. Trouble with the
 * certificate is only logged, while a failed SSL_CTX_new gives null.
 */
#include "net/CTlsContext.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <mutex>
#include <vector>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/ProcessWide.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/OpenSslErrors.h"
#include "net/ServerRealm.h"

namespace {

void LogFailure(CClient* client, const wchar_t* text) {
    LogTagToClient(client, kLogTagNetwork, kLogError, L"%s", std::wstring(text));
    if (const std::string errors = CollectOpenSslErrors(); !errors.empty()) {
        LogTagToClient(client, kLogTagNetwork, kLogError, L"TLS errors: %s", Utf8ToWide(errors));
    }
}

void AddCaCertificate(CClient* client, SSL_CTX* context) {
    const std::vector<std::uint8_t> pem =
        client ? client->LoadCertificate(IsBusinessTlsLogin()) : std::vector<std::uint8_t>();
    // The memory BIO reads straight from `pem` without copying it, so the vector must outlive the
    // BIO. Empty bytes or text that is not PEM end in a null certificate.
    BIO* bytes = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = bytes ? PEM_read_bio_X509(bytes, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bytes);
    if (!certificate) {
        LogFailure(client, L"Failed to load CA certificate");
        return;
    }
    if (X509_STORE_add_cert(SSL_CTX_get_cert_store(context), certificate) != 1) {
        LogFailure(client, L"Failed to add CA to cert store");
    }
    // A successful add took the store's own reference, so this one is released either way.
    X509_free(certificate);
}

}  // namespace

CTlsContext::CTlsContext(SSL_CTX* context) : m_context(context) {}

CTlsContext::~CTlsContext() {
    SSL_CTX_free(m_context);
}

std::unique_ptr<CTlsContext> CreateTlsContext(CClient* client) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        LogFailure(client, L"Failed to create TLS context");
        return nullptr;
    }
    SSL_CTX_set_options(context, SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
    AddCaCertificate(client, context);
    return std::make_unique<CTlsContext>(context);
}

CTlsContext* TlsContextHolder::Get(CClient* client) {
    // A null result counts as done too: a failed creation is not tried again, and the `client` of
    // later calls goes unused.
    std::call_once(m_made, [this, client] { m_context = CreateTlsContext(client); });
    return m_context.get();
}

CTlsContext* GetTlsContext(CClient* client) {
    return foundation::ProcessWide<TlsContextHolder>::Get().Get(client);
}
