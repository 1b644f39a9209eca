/*
 * Wraps OpenSSL's block functions for base64 and adds the checks on length, padding and output
 * size that these leave to the caller. Base64DecodeToBuffer sizes a buffer and passes it to
 * Base64Decode, which does the checking.
 */
#include "foundation/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace {

// Keeps the encoded length within an int: INT_MAX / 4 groups of 3 bytes become as many groups of 4
// characters.
constexpr std::size_t kMaxLength = INT_MAX / 4 * 3;

std::size_t DecodedCapacity(std::size_t length) {
    // Rounds up to whole groups: 5 characters count as 2 groups, so 6 bytes.
    return 3 * ((length + 3) / 4);
}

// The library reads "=" as a zero digit wherever it stands; padding belongs only at the end.
bool PaddingOnlyAtTheEnd(const char* text, std::size_t length) {
    const std::size_t tail = std::min<std::size_t>(length, 2);
    // "QQ==" and "QUI=" pass; "Q=Q=" fails the first test and "QQ=A" the second.
    return std::find(text, text + length - tail, '=') == text + length - tail &&
           !(tail == 2 && text[length - 2] == '=' && text[length - 1] != '=');
}

}  // namespace

std::string Base64Encode(const void* data, std::size_t length) {
    if (data == nullptr || length == 0 || length > kMaxLength) {
        return {};
    }
    // The extra byte takes the terminating zero that EVP_EncodeBlock writes; the resize below cuts
    // it off.
    std::string text(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        static_cast<const unsigned char*>(data), static_cast<int>(length));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

int Base64Decode(std::span<std::uint8_t> output, const char* text, std::size_t length) {
    if (text == nullptr || length == 0) {
        return 0;
    }
    if (length > INT_MAX || !PaddingOnlyAtTheEnd(text, length)) {
        return -1;
    }
    // EVP_DecodeBlock is not told the size of the output, so it must be checked before the call.
    if (output.size() < DecodedCapacity(length)) {
        return -2;
    }
    int count = EVP_DecodeBlock(output.data(), reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
    if (count < 0) {
        return -1;
    }
    // The library counts 3 bytes for each group, padding included: "QQ==" gives 3, and taking off
    // two "=" leaves 1.
    if (length >= 4 && count % 3 == 0) {
        count -= static_cast<int>(std::count(text + length - 2, text + length, '='));
    }
    return count;
}

bool Base64DecodeToBuffer(const char* text, std::size_t length, std::vector<std::uint8_t>& out) {
    if (text == nullptr || length < 4) {
        return false;
    }
    // Decoding into a local buffer leaves `out` as it was when the text is invalid.
    std::vector<std::uint8_t> bytes(DecodedCapacity(length));
    const int count = Base64Decode(bytes, text, length);
    if (count < 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(count));
    out = std::move(bytes);
    return true;
}
