#include "foundation/HexMd5.h"

#include <openssl/evp.h>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string DigestHex(const void* data, std::size_t length, const EVP_MD* type) {
    if (!data || length == 0) {
        return {};
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(data, length, digest.data(), &size, type, nullptr) != 1) {
        return {};
    }
    return HexEncode(digest.data(), size);
}

}  // namespace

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

std::size_t HexToBytes(std::string_view text, std::span<std::uint8_t> output) {
    std::size_t count = 0;
    for (; count < output.size() && 2 * count + 1 < text.size(); ++count) {
        const int high = HexDigit(text[2 * count]);
        const int low = HexDigit(text[2 * count + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        output[count] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return count;
}

bool foundation::Md5Digest(const void* data, std::size_t length, Md5Bytes& digest) {
    static constexpr unsigned char kNothing = 0;
    unsigned int size = 0;
    return EVP_Digest(data != nullptr ? data : &kNothing, data != nullptr ? length : 0, digest.data(), &size, EVP_md5(),
                      nullptr) == 1 &&
           size == digest.size();
}

std::string Md5Hex(const void* data, std::size_t length) {
    return DigestHex(data, length, EVP_md5());
}

std::string Sha256Hex(const void* data, std::size_t length) {
    return DigestHex(data, length, EVP_sha256());
}
