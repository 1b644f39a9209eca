#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// The fixed AES-256 key both sides of the voice benchmarks encipher with.
std::vector<std::uint8_t> FixedKey();

// AES-256 in ECB over whole blocks, as the packets carry it: the raw side's cipher.
class RawAes {
public:
    explicit RawAes(bool encrypt);
    ~RawAes();
    RawAes(const RawAes&) = delete;
    RawAes& operator=(const RawAes&) = delete;

    void Run(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes);

private:
    EVP_CIPHER_CTX* m_context;
};

}  // namespace bench
