#include "foundation/HexMd5.h"

#include <openssl/evp.h>

#include <array>

std::string HexEncode(const void* data, std::size_t length) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string Md5Hex(const void* data, std::size_t length) {
    if (!data || length == 0) {
        return {};
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(data, length, digest.data(), &size, EVP_md5(), nullptr) != 1) {
        return {};
    }
    return HexEncode(digest.data(), size);
}
