/*
 * Seals and opens byte blobs with AES-256-GCM through OpenSSL. A blob is laid out as 5 header
 * bytes, 12 nonce bytes, the cipher text (as long as the plain text) and a 16-byte tag, so 10
 * bytes of text make a blob of 43. Both directions first fetch the key through
 * ReadDataProtectionKey, then feed the same associated data in the same order. No state is kept
 * between calls; the key is read anew for each one.
 */
#include "platform/system/DataProtection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "platform/kernel/Thread.h"
#include "platform/system/DataProtectionKey.h"

namespace plat {
namespace {

constexpr std::array<std::uint8_t, 5> kHeader{'T', 'V', 'D', 'P', 1};  // magic and format version
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Key = detail::DataProtectionKey;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The header and the entropy are authenticated with the text: a blob opens only where both are the same again.
template <class Update>
bool AddAssociatedData(EVP_CIPHER_CTX* context, Update update, std::span<const std::uint8_t> entropy) {
    // The null output makes OpenSSL take the bytes as associated data, which has to happen after
    // the init call and before any text. Sealing and opening must add the same pieces in the same
    // order, or the tag will not match.
    int length = 0;
    return update(context, nullptr, &length, kHeader.data(), static_cast<int>(kHeader.size())) == 1 &&
           (entropy.empty() ||
            update(context, nullptr, &length, entropy.data(), static_cast<int>(entropy.size())) == 1);
}

bool Seal(const Key& key, std::span<const std::uint8_t> data, std::span<const std::uint8_t> entropy,
          std::vector<std::uint8_t>* blob) {
    // Every blob gets a fresh random nonce, since GCM loses its protection when a nonce is
    // repeated under one key. The margin of 64 leaves room for the 33 bytes added, so the finished
    // blob stays within the INT_MAX limit that CryptUnprotectData sets.
    std::array<std::uint8_t, kNonceSize> nonce;
    if (data.size() > INT_MAX - 64 || entropy.size() > INT_MAX ||
        RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
        return false;
    }
    std::vector<std::uint8_t> out(kHeader.begin(), kHeader.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    const std::size_t cipherAt = out.size();
    out.resize(cipherAt + data.size() + kTagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    const bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        AddAssociatedData(context.get(), EVP_EncryptUpdate, entropy) &&
        EVP_EncryptUpdate(context.get(), out.data() + cipherAt, &length, data.data(), static_cast<int>(data.size())) ==
            1 &&
        EVP_EncryptFinal_ex(context.get(), out.data() + cipherAt + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out.data() + cipherAt + data.size()) == 1;
    if (ok) {
        *blob = std::move(out);
    }
    return ok;
}

// The caller must have checked the blob with IsProtectedDataBlob: below 33 bytes the subtraction
// for the cipher length would wrap around. In a blob of 43 bytes the cipher text starts at 17 and
// is 10 long, and the tag starts at 27.
bool Open(const Key& key, std::span<const std::uint8_t> blob, std::span<const std::uint8_t> entropy,
          std::vector<std::uint8_t>* data) {
    const auto nonce = blob.subspan(kHeader.size(), kNonceSize);
    const auto cipher = blob.subspan(kHeader.size() + kNonceSize, blob.size() - kHeader.size() - kNonceSize - kTagSize);
    std::array<std::uint8_t, kTagSize> tag;
    std::copy_n(blob.end() - kTagSize, kTagSize, tag.begin());
    // One spare byte keeps the output pointer valid for an empty text: a null output would mean associated data.
    std::vector<std::uint8_t> out(cipher.size() + 1);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // The text is unverified until the final call has compared the tag, so it stays in a local
    // buffer and reaches the caller only when the whole chain succeeds.
    const bool ok =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        AddAssociatedData(context.get(), EVP_DecryptUpdate, entropy) &&
        EVP_DecryptUpdate(context.get(), out.data(), &length, cipher.data(), static_cast<int>(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out.data() + length, &finalLength) == 1;
    if (ok) {
        out.resize(cipher.size());
        *data = std::move(out);
    }
    return ok;
}

}  // namespace

bool CryptProtectData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> entropy,
                      std::vector<std::uint8_t>* blob) {
    Key key;
    return detail::ReadDataProtectionKey(true, &key) && Seal(key, data, entropy, blob);
}

bool CryptUnprotectData(std::span<const std::uint8_t> blob, std::span<const std::uint8_t> entropy,
                        std::vector<std::uint8_t>* data) {
    data->clear();
    if (!IsProtectedDataBlob(blob) || blob.size() > INT_MAX || entropy.size() > INT_MAX) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    Key key;
    // No key is made here: a new one could not open a blob that already exists. The last error is
    // the one ReadDataProtectionKey has set.
    if (!detail::ReadDataProtectionKey(false, &key)) {
        return false;
    }
    if (!Open(key, blob, entropy, data)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

bool IsProtectedDataBlob(std::span<const std::uint8_t> blob) {
    return blob.size() >= kHeader.size() + kNonceSize + kTagSize &&
           std::equal(kHeader.begin(), kHeader.end(), blob.begin());
}

}  // namespace plat
