#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <openssl/types.h>

namespace Crypt {

// One RSA key of the protocol: none, a public key, or a key pair, owned. The client's own pair signs requests
// and opens content keys sent to the client; public keys wrap content keys and check signatures. Held by shared
// pointer; its users share it read-only between the steps that replace the key, so the key itself is not locked.
// Only the text of the last error has a lock, since failures may be reported on several threads at once.
class CRsa {
public:
    // PKCS#1 version 1.5 padding, the one the protocol uses.
    static constexpr int kPkcs1Padding = 1;

    CRsa() = default;
    ~CRsa();
    CRsa(const CRsa&) = delete;
    CRsa& operator=(const CRsa&) = delete;

    void FreeKey();
    bool HasKey() const { return m_key != nullptr; }

    // A new pair of one of the supported sizes (`IsSupportedRsaKeySize`) with public exponent 65537; any other
    // size is refused. On failure the holder is empty.
    bool GenerateKey(int bits);
    // The public key of a bare text (the base64 of a PKCS#1 RSAPublicKey; CR and LF are skipped). On failure
    // the holder is empty.
    bool LoadPublicKey(const char* text, std::size_t length);
    bool LoadPublicKeyString(const std::string& text);
    // The built-in server key that the key size setting selects: the 1024-bit key with index 2 when the setting
    // is 1024, else the 512-bit key with index 0. The index travels as the "ki" header.
    bool LoadServerKey(int& index);
    // The public key as PKCS#1 PEM, or with `bare` only its base64 without line breaks; empty without a key.
    std::string ExportPublicKey(bool bare) const;

    // The modulus size in bytes; 0 without a key.
    int KeySize() const;

    // Public-key encryption of `input` into `output`, which must hold `KeySize` bytes. The count written, -2
    // without a key, -6 for an output below the modulus size, -1 when the library fails (the error text says why).
    int Encrypt(const std::uint8_t* input, int inputLength, std::uint8_t* output, int outputSize, int padding);
    // Private-key decryption. The count written; -1 without a key (or when the library fails or the result does
    // not fit `output`), -2 when the key has no primes (a public key), -3 when a prime is zero, -4 when the key
    // fails the library's key check.
    int DecryptUsingPrivate(const std::uint8_t* input, int inputLength, std::uint8_t* output, int outputSize,
                            int padding);

    // The base64 signature (PKCS#1 version 1.5 over an MD5 DigestInfo) of the MD5 digest of the data; empty
    // without a private key or when signing fails.
    std::string Sign(const void* data, std::size_t length);
    // Checks a base64 signature against a 16-byte MD5 digest. False without a digest, without a key, for a text
    // of fewer than 4 characters, or when the signature does not match (the error text says why).
    bool Verify(const std::uint8_t* digest, const char* signature, std::size_t signatureLength);
    // `Verify` against the MD5 digest of the data.
    bool VerifyData(const void* data, std::size_t length, const char* signature, std::size_t signatureLength);

    // The last failure of `Encrypt` or `Verify`, for the caller's log.
    std::wstring GetErrorText() const;

private:
    void SetKey(EVP_PKEY* key);
    void SetLibraryError(const wchar_t* operation);
    int CheckPrivateKey();

    EVP_PKEY* m_key = nullptr;
    // The library's key check of the current pair, made once: 0 not yet, 1 passed, -1 failed.
    std::atomic<int> m_keyCheck{0};
    mutable std::mutex m_errorMutex;
    std::wstring m_errorText;
};

}  // namespace Crypt
