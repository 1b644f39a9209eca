/*
 * Turns OpenSSL's numeric error state into text for logs. One function drains the calling thread's
 * error queue, the other looks a certificate verification code up in a constant table; the two
 * share no state.
 */
#include "net/OpenSslErrors.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <utility>

std::string CollectOpenSslErrors() {
    constexpr int kMaxErrors = 15;
    std::string text;
    const char* file = nullptr;
    int line = 0;
    const char* data = nullptr;
    int flags = 0;
    for (int i = 0; i < kMaxErrors; ++i) {
        // Each call takes the oldest error off the queue, so the text lists errors in the order
        // they were raised, and 0 means that the queue is empty. `file` and `data` point into
        // memory the library manages, so they are copied into the text before the next call. The
        // null argument skips the function name.
        const unsigned long code = ERR_get_error_all(&file, &line, nullptr, &data, &flags);
        if (code == 0) {
            break;
        }
        text += "error code: " + std::to_string(code);
        if (file && *file) {
            text += std::string(" in ") + file + " ln " + std::to_string(line);
        }
        if ((flags & ERR_TXT_STRING) != 0 && data && *data) {
            text += std::string("(errdata: '") + data + "')";
        }
        text += "#";
    }
    // The loop may stop at its limit with errors still queued; left there, they would show up in
    // the report of a later, unrelated failure.
    ERR_clear_error();
    return text;
}

// Named from the library's own header, so that each name is what the code means in the OpenSSL we run on (24 is no
// longer the invalid-CA result of older releases).
const char* X509ErrorName(long code) {
// The # operator takes the argument as written, before the library's macro is expanded, so one
// entry holds both the number 10 and the text "X509_V_ERR_CERT_HAS_EXPIRED". Passing the name
// through a further macro would turn the text into the number.
#define TALVIK_X509_NAME(name) \
    { name, #name }
    static constexpr std::pair<long, const char*> kNames[] = {
        TALVIK_X509_NAME(X509_V_OK),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_GET_CRL),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY),
        TALVIK_X509_NAME(X509_V_ERR_CERT_SIGNATURE_FAILURE),
        TALVIK_X509_NAME(X509_V_ERR_CRL_SIGNATURE_FAILURE),
        TALVIK_X509_NAME(X509_V_ERR_CERT_NOT_YET_VALID),
        TALVIK_X509_NAME(X509_V_ERR_CERT_HAS_EXPIRED),
        TALVIK_X509_NAME(X509_V_ERR_CRL_NOT_YET_VALID),
        TALVIK_X509_NAME(X509_V_ERR_CRL_HAS_EXPIRED),
        TALVIK_X509_NAME(X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD),
        TALVIK_X509_NAME(X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD),
        TALVIK_X509_NAME(X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD),
        TALVIK_X509_NAME(X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD),
        TALVIK_X509_NAME(X509_V_ERR_OUT_OF_MEM),
        TALVIK_X509_NAME(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT),
        TALVIK_X509_NAME(X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY),
        TALVIK_X509_NAME(X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE),
        TALVIK_X509_NAME(X509_V_ERR_CERT_CHAIN_TOO_LONG),
        TALVIK_X509_NAME(X509_V_ERR_CERT_REVOKED),
        TALVIK_X509_NAME(X509_V_ERR_NO_ISSUER_PUBLIC_KEY),
        TALVIK_X509_NAME(X509_V_ERR_PATH_LENGTH_EXCEEDED),
        TALVIK_X509_NAME(X509_V_ERR_INVALID_PURPOSE),
        TALVIK_X509_NAME(X509_V_ERR_CERT_UNTRUSTED),
        TALVIK_X509_NAME(X509_V_ERR_CERT_REJECTED),
        TALVIK_X509_NAME(X509_V_ERR_SUBJECT_ISSUER_MISMATCH),
        TALVIK_X509_NAME(X509_V_ERR_AKID_SKID_MISMATCH),
        TALVIK_X509_NAME(X509_V_ERR_AKID_ISSUER_SERIAL_MISMATCH),
        TALVIK_X509_NAME(X509_V_ERR_KEYUSAGE_NO_CERTSIGN),
        TALVIK_X509_NAME(X509_V_ERR_APPLICATION_VERIFICATION),
    };
#undef TALVIK_X509_NAME
    // A plain search, since the codes have gaps. Code 1 has no entry and falls through to the
    // empty string; the result is never null and needs no freeing, as the names are string
    // literals.
    for (const auto& [value, name] : kNames) {
        if (value == code) {
            return name;
        }
    }
    return "";
}
