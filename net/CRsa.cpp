/*
 * Wraps one OpenSSL RSA key: making or loading it, exporting its public half, and encrypting,
 * decrypting, signing and verifying with it. Key changes go through one setter, which frees the
 * old key and forgets the cached result of its check. Encryption, decryption and signing share one
 * helper that sets up a fresh context per call. Failures of encryption and verification become an
 * error text; other paths clear OpenSSL's per-thread error queue so that a stale code does not
 * show up in a later text.
 */
#include "net/CRsa.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/HexMd5.h"
#include "net/RsaKeySize.h"
#include "net/ServerKeys.h"

namespace Crypt {

// The header states the padding number itself without including the RSA header; this stops the
// build if the two ever differ.
static_assert(CRsa::kPkcs1Padding == RSA_PKCS1_PADDING);

namespace {

constexpr unsigned long kPublicExponent = 65537;
constexpr std::size_t kPemLineLength = 64;
// Four characters make one full base64 group; shorter signature texts are refused before decoding.
constexpr std::size_t kMinSignatureText = 4;

struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

// Rebuilds the PEM form the decoder expects from bare base64. Only CR and LF are removed, then the
// text is cut into lines of 64: 150 characters become lines of 64, 64 and 22.
std::string PublicKeyPem(const char* text, std::size_t length) {
    std::string base64;
    std::copy_if(text, text + length, std::back_inserter(base64), [](char c) { return c != '\r' && c != '\n'; });
    std::string pem = "-----BEGIN RSA PUBLIC KEY-----\n";
    for (std::size_t offset = 0; offset < base64.size(); offset += kPemLineLength) {
        pem += base64.substr(offset, kPemLineLength);
        pem += '\n';
    }
    pem += "-----END RSA PUBLIC KEY-----\n";
    return pem;
}

// Returns a key the caller owns, or null. The "type-specific" structure is the PKCS#1 form that
// matches the "RSA PUBLIC KEY" armour written above.
EVP_PKEY* DecodePublicKeyPem(const std::string& pem) {
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", "type-specific", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    std::size_t remaining = pem.size();
    if (decoder == nullptr || OSSL_DECODER_from_data(decoder, &data, &remaining) != 1) {
        // A failed decode must not leak a key that was already created; freeing null does nothing.
        EVP_PKEY_free(key);
        key = nullptr;
    }
    OSSL_DECODER_CTX_free(decoder);
    return key;
}

// The text between the armour lines, without line breaks.
std::string BarePem(const std::string& pem) {
    // The first line break ends the BEGIN line. The search for the last one starts from the final
    // dash, so the break after the END line is skipped and the one before that line is found. A
    // body of "AB" and "CD" on two lines gives "ABCD"; text without this shape gives an empty
    // string.
    const std::size_t first = pem.find('\n');
    const std::size_t lastDash = pem.rfind('-');
    const std::size_t last = lastDash == std::string::npos ? std::string::npos : pem.rfind('\n', lastDash);
    if (first == std::string::npos || last == std::string::npos || last <= first) {
        return {};
    }
    std::string bare = pem.substr(first + 1, last - first - 1);
    std::erase_if(bare, [](char c) { return c == '\r' || c == '\n'; });
    return bare;
}

// Runs one key operation with the given padding (and MD5 as the signature digest when asked), writing into
// `output`; the count written, or -1.
template <class Init, class Operation>
int RunKeyOperation(EVP_PKEY* key, Init init, Operation operation, int padding, bool md5, const std::uint8_t* input,
                    std::size_t inputLength, std::uint8_t* output, std::size_t outputSize) {
    Context context(EVP_PKEY_CTX_new(key, nullptr));
    // Goes in as the room available and comes back as the count written.
    std::size_t written = outputSize;
    // The order matters: OpenSSL accepts the padding and digest settings only after the context
    // was initialised for its operation, and the short-circuit stops at the first step that fails.
    if (!context || init(context.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(context.get(), padding) != 1 ||
        (md5 && EVP_PKEY_CTX_set_signature_md(context.get(), EVP_md5()) != 1) ||
        operation(context.get(), output, &written, input, inputLength) != 1) {
        return -1;
    }
    return static_cast<int>(written);
}

// A prime of the pair: 1 present, 0 missing, -1 zero.
int PrimeState(EVP_PKEY* key, const char* name) {
    // OpenSSL allocates the number because the pointer starts as null, so it has to be freed here.
    BIGNUM* prime = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &prime) != 1 || prime == nullptr) {
        return 0;
    }
    const int state = BN_is_zero(prime) ? -1 : 1;
    BN_free(prime);
    return state;
}

}  // namespace

CRsa::~CRsa() {
    EVP_PKEY_free(m_key);
}

void CRsa::FreeKey() {
    SetKey(nullptr);
}

// Takes ownership of the key. The check result belongs to the old key, so it must be cleared
// together with it; assigning the member directly would let a new key inherit the old verdict.
void CRsa::SetKey(EVP_PKEY* key) {
    EVP_PKEY_free(m_key);
    m_key = key;
    m_keyCheck = 0;
}

bool CRsa::GenerateKey(int bits) {
    // Released before the size is tested, so a refused size also leaves the holder empty.
    FreeKey();
    if (!IsSupportedRsaKeySize(bits)) {
        return false;
    }
    Context context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    BIGNUM* exponent = BN_new();
    EVP_PKEY* key = nullptr;
    const bool generated = context && exponent != nullptr && BN_set_word(exponent, kPublicExponent) == 1 &&
                           EVP_PKEY_keygen_init(context.get()) == 1 &&
                           EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) == 1 &&
                           EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent) == 1 &&
                           EVP_PKEY_generate(context.get(), &key) == 1;
    // The context keeps its own copy of the exponent, so this one is freed on success and failure
    // alike.
    BN_free(exponent);
    ERR_clear_error();
    SetKey(generated ? key : nullptr);
    return generated;
}

bool CRsa::LoadPublicKey(const char* text, std::size_t length) {
    // The old key goes first, so even an empty text leaves no key behind.
    FreeKey();
    if (text == nullptr || length == 0) {
        return false;
    }
    SetKey(DecodePublicKeyPem(PublicKeyPem(text, length)));
    ERR_clear_error();
    return m_key != nullptr;
}

bool CRsa::LoadPublicKeyString(const std::string& text) {
    return LoadPublicKey(text.data(), text.size());
}

bool CRsa::LoadServerKey(int& index) {
    const bool large = GetRsaKeySize() == 1024;
    // Set before loading, so the caller gets the index even when the load fails.
    index = large ? 2 : 0;
    return LoadPublicKeyString(large ? kServerKey1024 : kServerKey512);
}

std::string CRsa::ExportPublicKey(bool bare) const {
    if (m_key == nullptr) {
        return {};
    }
    OSSL_ENCODER_CTX* encoder =
        OSSL_ENCODER_CTX_new_for_pkey(m_key, EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
    unsigned char* data = nullptr;
    std::size_t length = 0;
    std::string pem;
    if (encoder != nullptr && OSSL_ENCODER_to_data(encoder, &data, &length) == 1) {
        pem.assign(reinterpret_cast<const char*>(data), length);
    }
    // The encoder allocated this buffer, so it must go back through OpenSSL's own free; null is
    // accepted when encoding failed.
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(encoder);
    ERR_clear_error();
    return bare ? BarePem(pem) : pem;
}

// 64 for a 512-bit key, 128 for a 1024-bit key.
int CRsa::KeySize() const {
    return m_key != nullptr ? EVP_PKEY_get_size(m_key) : 0;
}

// With PKCS#1 version 1.5 padding the input must be at least 11 bytes shorter than the modulus, so
// a 1024-bit key takes up to 117 bytes and writes 128. The results -2 and -6 leave the error text
// as it was.
int CRsa::Encrypt(const std::uint8_t* input, int inputLength, std::uint8_t* output, int outputSize, int padding) {
    if (m_key == nullptr) {
        return -2;
    }
    if (output == nullptr || outputSize < KeySize()) {
        return -6;
    }
    const int result =
        input == nullptr || inputLength < 0
            ? -1
            : RunKeyOperation(m_key, EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, padding, false, input,
                              static_cast<std::size_t>(inputLength), output, static_cast<std::size_t>(outputSize));
    if (result < 0) {
        SetLibraryError(L"Encrypt");
    }
    return result;
}

// Returns 0 for a usable pair. The cheap look at the primes comes first, so that a public key or a
// zero prime gets its own code without the full check.
int CRsa::CheckPrivateKey() {
    if (m_key == nullptr) {
        return -1;
    }
    const int p = PrimeState(m_key, OSSL_PKEY_PARAM_RSA_FACTOR1);
    const int q = PrimeState(m_key, OSSL_PKEY_PARAM_RSA_FACTOR2);
    if (p == 0 || q == 0) {
        return -2;
    }
    if (p < 0 || q < 0) {
        return -3;
    }
    // The full check tests both primes, which takes long for large keys; a pair does not change once held.
    if (m_keyCheck == 0) {
        // Two threads may both find 0 and both run the check; the atomic keeps that to repeated
        // work instead of a data race.
        Context context(EVP_PKEY_CTX_new(m_key, nullptr));
        m_keyCheck = context && EVP_PKEY_check(context.get()) == 1 ? 1 : -1;
    }
    return m_keyCheck == 1 ? 0 : -4;
}

int CRsa::DecryptUsingPrivate(const std::uint8_t* input, int inputLength, std::uint8_t* output, int outputSize,
                              int padding) {
    // The negative code of the key check is handed to the caller unchanged, before the arguments
    // are looked at.
    const int state = CheckPrivateKey();
    if (state != 0) {
        ERR_clear_error();
        return state;
    }
    if (input == nullptr || inputLength < 0 || output == nullptr || outputSize < 0) {
        return -1;
    }
    // The library wants room for a whole modulus whatever the padding leaves of it.
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(KeySize()));
    const int result = RunKeyOperation(m_key, EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, padding, false, input,
                                       static_cast<std::size_t>(inputLength), plain.data(), plain.size());
    ERR_clear_error();
    // The plain text is copied out only once its length is known to fit, so a failure leaves the
    // output untouched. With room for 16 bytes, a result of 16 is copied and one of 17 gives -1.
    if (result < 0 || result > outputSize) {
        return -1;
    }
    std::copy_n(plain.begin(), result, output);
    return result;
}

// The signature is as long as the modulus: 128 bytes, or 172 base64 characters, for a 1024-bit
// key. A public key makes the signing step fail and so gives an empty string.
std::string CRsa::Sign(const void* data, std::size_t length) {
    Md5Bytes digest{};
    if (m_key == nullptr || !foundation::Md5Digest(data, length, digest)) {
        return {};
    }
    std::vector<std::uint8_t> signature(static_cast<std::size_t>(KeySize()));
    const int result = RunKeyOperation(m_key, EVP_PKEY_sign_init, EVP_PKEY_sign, kPkcs1Padding, true, digest.data(),
                                       digest.size(), signature.data(), signature.size());
    ERR_clear_error();
    return result > 0 ? Base64Encode(signature.data(), static_cast<std::size_t>(result)) : std::string();
}

// The digest must point to 16 readable bytes, since its length is not passed. Refusals before the
// library is called leave the error text unchanged.
bool CRsa::Verify(const std::uint8_t* digest, const char* signature, std::size_t signatureLength) {
    if (digest == nullptr || m_key == nullptr || signature == nullptr || signatureLength < kMinSignatureText) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!Base64DecodeToBuffer(signature, signatureLength, bytes)) {
        return false;
    }
    Context context(EVP_PKEY_CTX_new(m_key, nullptr));
    // OpenSSL returns 0 for a mismatch and may return negative values for errors, so each step is
    // compared with 1 instead of being tested for non-zero.
    const bool verified =
        context && EVP_PKEY_verify_init(context.get()) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), kPkcs1Padding) == 1 &&
        EVP_PKEY_CTX_set_signature_md(context.get(), EVP_md5()) == 1 &&
        EVP_PKEY_verify(context.get(), bytes.data(), bytes.size(), digest, std::tuple_size_v<Md5Bytes>) == 1;
    if (!verified) {
        SetLibraryError(L"Verify");
    }
    return verified;
}

bool CRsa::VerifyData(const void* data, std::size_t length, const char* signature, std::size_t signatureLength) {
    Md5Bytes digest{};
    // Repeats the checks of the digest version so that data is not hashed for a call that would be
    // refused anyway.
    if (m_key == nullptr || signature == nullptr || signatureLength < kMinSignatureText ||
        !foundation::Md5Digest(data, length, digest)) {
        return false;
    }
    return Verify(digest.data(), signature, signatureLength);
}

// Must run on the thread where the operation failed, because OpenSSL queues errors per thread. The
// oldest queued code is reported and the rest dropped. The text is built before locking, so the
// lock covers only the move.
void CRsa::SetLibraryError(const wchar_t* operation) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::wstring text = L"RSA has failed on '";
    text += operation;
    text += L"', error code: ";
    text += std::to_wstring(code);
    std::lock_guard lock(m_errorMutex);
    m_errorText = std::move(text);
}

// Returns a copy made under the lock, so a later failure cannot change the text the caller holds.
std::wstring CRsa::GetErrorText() const {
    std::lock_guard lock(m_errorMutex);
    return m_errorText;
}

}  // namespace Crypt
