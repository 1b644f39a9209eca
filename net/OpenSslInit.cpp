/*
 * Runs OpenSSL's initialisation in three steps, TLS first, and stops at the first one that does
 * not return 1.
 */
#include "net/OpenSslInit.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

bool InitOpenSsl() {
    return OPENSSL_init_ssl(0, nullptr) == 1 &&
           OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) == 1 &&
           OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr) == 1;
}
