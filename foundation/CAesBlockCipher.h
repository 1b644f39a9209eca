#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include <openssl/types.h>

// An AES key schedule that enciphers or deciphers 16-byte blocks, each block on its own (ECB). The key length
// (16, 24 or 32 bytes) selects AES-128, -192 or -256. Safe to use from several threads.
class CAesBlockCipher {
public:
    static constexpr std::size_t kBlockSize = 16;

    // `length` rounded up to whole blocks.
    static constexpr std::size_t PaddedSize(std::size_t length) {
        return (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    }

    // Null when no schedule can be built; `error` then holds the reason: -1 without key bytes, -2 for a length
    // AES does not take, else the library's error code.
    static std::unique_ptr<CAesBlockCipher> Create(std::span<const std::uint8_t> key, bool encrypt, int& error);
    ~CAesBlockCipher();
    CAesBlockCipher(const CAesBlockCipher&) = delete;
    CAesBlockCipher& operator=(const CAesBlockCipher&) = delete;

    // Runs `blocks` whole blocks from `in` to `out`.
    bool Process(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

private:
    explicit CAesBlockCipher(EVP_CIPHER_CTX* context) : m_context(context) {}

    std::mutex m_mutex;
    EVP_CIPHER_CTX* m_context;
};
