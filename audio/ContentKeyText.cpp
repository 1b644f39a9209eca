/*
 * Converts between raw bytes and base64 with OpenSSL's block functions, returning an empty result
 * on failure.
 */
#include "audio/ContentKeyText.h"

#include <openssl/evp.h>

#include <climits>

std::string EncodeContentKeyText(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX / 4 * 3) {
        return {};
    }
    // The extra byte holds the terminating zero that EVP_EncodeBlock writes: 16 bytes need 25, cut
    // back to 24.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

std::vector<std::uint8_t> DecodeContentKeyText(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    std::vector<std::uint8_t> bytes(3 * ((text.size() + 3) / 4));
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as zero bytes: 24 characters ending in "==" give 18, trimmed
    // here to 16.
    if (text.size() >= 4) {
        for (auto it = text.rbegin(); it != text.rend() && *it == '=' && length > 0; ++it) {
            --length;
        }
    }
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
}
