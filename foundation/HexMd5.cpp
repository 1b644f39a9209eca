#include "foundation/HexMd5.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/vocabulary/AsciiText.h"

namespace {

// The digests fetched once from the default provider: a digest named by EVP_md5() or EVP_sha256() is fetched anew
// at every call, which costs more than the digest of a short text. Never freed: they live as long as the process.
const EVP_MD* Md5Type() {
    static EVP_MD* const type = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return type;
}

const EVP_MD* Sha256Type() {
    static EVP_MD* const type = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return type;
}

// One context per thread, set up anew by each digest: making a context for every digest costs more than the
// digest of a short text.
EVP_MD_CTX* ThreadContext() {
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                                       &EVP_MD_CTX_free);
    return context.get();
}

bool Digest(const void* data, std::size_t length, const EVP_MD* type, unsigned char* digest, unsigned int& size) {
    EVP_MD_CTX* context = ThreadContext();
    return context != nullptr && type != nullptr && EVP_DigestInit_ex2(context, type, nullptr) == 1 &&
           EVP_DigestUpdate(context, data, length) == 1 && EVP_DigestFinal_ex(context, digest, &size) == 1;
}

std::string DigestHex(const void* data, std::size_t length, const EVP_MD* type) {
    if (!data || length == 0) {
        return {};
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (!Digest(data, length, type, digest.data(), size)) {
        return {};
    }
    return foundation::HexEncode(digest.data(), size);
}

}  // namespace

std::size_t HexToBytes(std::string_view text, std::span<std::uint8_t> output) {
    std::size_t count = 0;
    for (; count < output.size() && 2 * count + 1 < text.size(); ++count) {
        const int high = foundation::HexDigitValue(text[2 * count]);
        const int low = foundation::HexDigitValue(text[2 * count + 1]);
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
    return Digest(data != nullptr ? data : &kNothing, data != nullptr ? length : 0, Md5Type(), digest.data(), size) &&
           size == digest.size();
}

std::string Md5Hex(const void* data, std::size_t length) {
    return DigestHex(data, length, Md5Type());
}

std::string Sha256Hex(const void* data, std::size_t length) {
    return DigestHex(data, length, Sha256Type());
}
