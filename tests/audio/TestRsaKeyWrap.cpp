/*
 * Implements the test key wrap with OpenSSL's EVP interface. The factories differ only in the key
 * they hand to the object: the shared pair, its public half or null. Wrapping and unwrapping go
 * through one helper, which reports any failure as an empty vector.
 */
#include "tests/audio/TestRsaKeyWrap.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace test {

namespace {

EVP_PKEY* SharedPair() {
    // Generating an RSA key is slow, so the pair is made on first use and kept until the program
    // ends.
    static EVP_PKEY* const pair = EVP_RSA_gen(2048);
    return pair;
}

using Operation = int (*)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
using Init = int (*)(EVP_PKEY_CTX*);

// Calls the operation twice, as OpenSSL expects: without an output buffer it reports the largest
// possible size, then it writes the data and sets the real length. A null key gives no context and
// so an empty result.
std::vector<std::uint8_t> Run(EVP_PKEY* key, Init init, Operation operation, std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    size_t length = 0;
    if (context != nullptr && init(context) == 1 && EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
        operation(context, nullptr, &length, in.data(), in.size()) == 1) {
        out.resize(length);
        if (operation(context, out.data(), &length, in.data(), in.size()) == 1) {
            // Unwrapping usually needs this second resize: with a 2048-bit key the first call
            // reports up to 256 bytes, while a 16-byte content key leaves 16.
            out.resize(length);
        } else {
            out.clear();
        }
    }
    EVP_PKEY_CTX_free(context);
    return out;
}

}  // namespace

std::shared_ptr<TestRsaKeyWrap> TestRsaKeyWrap::PrivateKey() {
    EVP_PKEY* pair = SharedPair();
    // The object frees its key when it is destroyed. The extra reference keeps the shared pair
    // alive for later callers.
    EVP_PKEY_up_ref(pair);
    return std::make_shared<TestRsaKeyWrap>(pair);
}

std::shared_ptr<TestRsaKeyWrap> TestRsaKeyWrap::PublicKey() {
    unsigned char* der = nullptr;
    // Encoding the public key and reading it back yields a key object without the private part.
    // d2i_PUBKEY() advances the pointer it is given, so a separate cursor is used and der still
    // points to the memory to free.
    const int length = i2d_PUBKEY(SharedPair(), &der);
    const unsigned char* cursor = der;
    EVP_PKEY* publicOnly = d2i_PUBKEY(nullptr, &cursor, length);
    OPENSSL_free(der);
    return std::make_shared<TestRsaKeyWrap>(publicOnly);
}

std::shared_ptr<TestRsaKeyWrap> TestRsaKeyWrap::Empty() {
    return std::make_shared<TestRsaKeyWrap>(nullptr);
}

std::vector<std::uint8_t> TestRsaKeyWrap::Wrap(std::span<const std::uint8_t> key) {
    return Run(m_key.get(), EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, key);
}

std::vector<std::uint8_t> TestRsaKeyWrap::Unwrap(std::span<const std::uint8_t> wrapped) {
    return Run(m_key.get(), EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, wrapped);
}

}  // namespace test
