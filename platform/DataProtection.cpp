/*
 * Encrypts data with AES-256-GCM under a random key kept in a file of the current user.
 * CryptProtectData has UserKey make that file on first use, and Seal packs header, nonce, cipher
 * text and tag into one blob. CryptUnprotectData checks the blob's form, reads the key without
 * creating one, and lets Open hand out the data only once the tag matches. Blobs can't be opened
 * after their key file is lost.
 */
#include "platform/DataProtection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/SpecialFolders.h"

namespace plat {
namespace {

// Also authenticated as associated data, so a changed header makes decryption of existing blobs
// fail.
constexpr std::array<std::uint8_t, 5> kHeader{'T', 'V', 'D', 'P', 1};  // magic and format version
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyFileName = "data-protection.key";

using Key = std::array<std::uint8_t, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Checks the open descriptor, so the file examined is the one read: a regular file of the
// effective user, exactly 32 bytes long. O_NOFOLLOW refuses a symbolic link as the last path
// component. The key is usable only when this returns true.
bool ReadKeyFile(const std::filesystem::path& path, Key* key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
              info.st_size == static_cast<off_t>(kKeySize) &&
              ::read(fd, key->data(), kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    return ok;
}

// Writes a new random key beside the key file and links it in place, so that a reader never sees a half-written
// key and two processes making one at the same time agree on the one that was linked first.
bool MakeKeyFile(const std::filesystem::path& path) {
    Key key;
    if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return false;
    }
    // Made in the key's own folder because a hard link cannot cross file systems.
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Flushed before linking, so the final name is not given to a key whose bytes are still
    // unwritten.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link, unlike rename, never replaces an existing file. EEXIST therefore counts as success:
    // another process was first, and its key is the one to use.
    const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(temporary.c_str());
    return linked;
}

bool UserKey(bool create, Key* key) {
    std::filesystem::path folder;
    if (!GetSpecialFolderPath(SpecialFolder::PlatformState, &folder, create)) {
        return false;
    }
    const std::filesystem::path path = folder / kKeyFileName;
    if (ReadKeyFile(path, key)) {
        return true;
    }
    // Reads the file back instead of keeping the generated key, so a process that lost the race
    // gets the winner's. An existing file that ReadKeyFile rejects is not replaced; the second
    // read then fails too.
    return create && MakeKeyFile(path) && ReadKeyFile(path, key);
}

bool Seal(const Key& key, std::span<const std::uint8_t> data, std::vector<std::uint8_t>* blob) {
    std::array<std::uint8_t, kNonceSize> nonce;
    // OpenSSL takes lengths as int. The nonce is drawn anew for each blob, since GCM must not
    // reuse one under the same key.
    if (data.size() > INT_MAX - 64 || RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
        return false;
    }
    std::vector<std::uint8_t> out(kHeader.begin(), kHeader.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    const std::size_t cipherAt = out.size();
    // For 100 bytes of data the cipher text starts at 17, the tag at 117, and the blob is 133
    // bytes long.
    out.resize(cipherAt + data.size() + kTagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // The update with a null output feeds in the header as associated data and must come before
    // the data. The tag can be fetched only after the final call.
    const bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, kHeader.data(), static_cast<int>(kHeader.size())) == 1 &&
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

// Needs a blob of at least 33 bytes, or the size subtraction would wrap; IsProtectedDataBlob
// ensures this in CryptUnprotectData.
bool Open(const Key& key, std::span<const std::uint8_t> blob, std::vector<std::uint8_t>* data) {
    const auto nonce = blob.subspan(kHeader.size(), kNonceSize);
    const auto cipher = blob.subspan(kHeader.size() + kNonceSize, blob.size() - kHeader.size() - kNonceSize - kTagSize);
    std::array<std::uint8_t, kTagSize> tag;
    std::copy_n(blob.end() - kTagSize, kTagSize, tag.begin());
    // One spare byte keeps the output pointer valid for an empty text: a null output would mean associated data.
    std::vector<std::uint8_t> out(cipher.size() + 1);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    // The expected tag must be set before the final call, which compares it. Until then the
    // decrypted bytes are unverified and stay in the local buffer.
    const bool ok =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, kHeader.data(), static_cast<int>(kHeader.size())) == 1 &&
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

bool CryptProtectData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>* blob) {
    Key key;
    return UserKey(true, &key) && Seal(key, data, blob);
}

bool CryptUnprotectData(std::span<const std::uint8_t> blob, std::vector<std::uint8_t>* data) {
    // Cleared first, so every failure leaves the caller with empty data.
    data->clear();
    Key key;
    return IsProtectedDataBlob(blob) && blob.size() <= INT_MAX && UserKey(false, &key) && Open(key, blob, data);
}

bool IsProtectedDataBlob(std::span<const std::uint8_t> blob) {
    // The minimum, 5 + 12 + 16 = 33 bytes, is the blob of empty data. The size test also keeps the
    // header comparison within the blob.
    return blob.size() >= kHeader.size() + kNonceSize + kTagSize &&
           std::equal(kHeader.begin(), kHeader.end(), blob.begin());
}

}  // namespace plat
