/*
 * Keeps an OpenSSL cipher context that Create sets up once with key and direction and that Process
 * reuses under a lock. One object works in one direction, so enciphering and deciphering take an
 * object each. The object owns the context and frees it when destroyed.
 */
#include "foundation/CAesBlockCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>

namespace {

const EVP_CIPHER* EcbCipherFor(std::size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

int LastLibraryError() {
    // The mask keeps the code from being negative, so it cannot be taken for -1 or -2; -3 is given
    // when no code is left.
    const int code = static_cast<int>(ERR_get_error() & INT_MAX);
    return code != 0 ? code : -3;
}

}  // namespace

std::unique_ptr<CAesBlockCipher> CAesBlockCipher::Create(std::span<const std::uint8_t> key, bool encrypt, int& error) {
    error = 0;
    if (key.empty()) {
        error = -1;
        return nullptr;
    }
    const EVP_CIPHER* cipher = EcbCipherFor(key.size());
    if (cipher == nullptr) {
        error = -2;
        return nullptr;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // With padding on, deciphering would hold back the last block and Process would find too few
    // bytes written.
    if (context == nullptr || EVP_CipherInit_ex(context, cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        error = LastLibraryError();
        // Freeing a null context does nothing, so a failed allocation can share this path.
        EVP_CIPHER_CTX_free(context);
        return nullptr;
    }
    return std::unique_ptr<CAesBlockCipher>(new CAesBlockCipher(context));
}

CAesBlockCipher::~CAesBlockCipher() {
    EVP_CIPHER_CTX_free(m_context);
}

bool CAesBlockCipher::Process(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    if (blocks == 0) {
        return true;
    }
    const std::size_t bytes = blocks * kBlockSize;
    // The library takes the length as an int.
    if (bytes > INT_MAX) {
        return false;
    }
    // Whole blocks without padding leave nothing buffered in the context, so it serves packet after packet.
    std::lock_guard lock(m_mutex);
    int written = 0;
    return EVP_CipherUpdate(m_context, out, &written, in, static_cast<int>(bytes)) == 1 &&
           written == static_cast<int>(bytes);
}
