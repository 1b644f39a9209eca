/*
 * Runs AES over whole blocks through one OpenSSL context, keyed once in the constructor and reused
 * by each run.
 */
#include "bench/RawAes.h"

namespace bench {

std::vector<std::uint8_t> FixedKey() {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return key;
}

RawAes::RawAes(bool encrypt) : m_context(EVP_CIPHER_CTX_new()) {
    const std::vector<std::uint8_t> key = FixedKey();
    EVP_CipherInit_ex(m_context, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding on, deciphering would hold back the last block for a final call, which Run
    // never makes.
    EVP_CIPHER_CTX_set_padding(m_context, 0);
}

RawAes::~RawAes() {
    EVP_CIPHER_CTX_free(m_context);
}

void RawAes::Run(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes) {
    int written = 0;
    EVP_CipherUpdate(m_context, out, &written, in, static_cast<int>(bytes));
}

}  // namespace bench
