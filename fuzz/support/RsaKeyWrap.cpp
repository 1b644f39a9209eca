/*
 * Encrypts and decrypts a content key with one shared RSA key under PKCS#1 padding. Both
 * directions size the output by KeySize, then cut it to the returned length; a length of zero or
 * less gives an empty vector.
 */
#include "fuzz/support/RsaKeyWrap.h"

#include <climits>

#include "net/CRsa.h"

namespace fuzz {

bool RsaKeyWrap::HasKey() {
    // `Wrap` and `Unwrap` use m_key without this test, so callers ask here first.
    return m_key && m_key->HasKey();
}

std::vector<std::uint8_t> RsaKeyWrap::Wrap(std::span<const std::uint8_t> key) {
    std::vector<std::uint8_t> wrapped(static_cast<std::size_t>(m_key->KeySize()));
    const int length = m_key->Encrypt(key.data(), static_cast<int>(key.size()), wrapped.data(),
                                      static_cast<int>(wrapped.size()), Crypt::CRsa::kPkcs1Padding);
    wrapped.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wrapped;
}

std::vector<std::uint8_t> RsaKeyWrap::Unwrap(std::span<const std::uint8_t> wrapped) {
    // The length is passed as an int, which a larger size would not fit.
    if (wrapped.size() > INT_MAX) {
        return {};
    }
    std::vector<std::uint8_t> key(static_cast<std::size_t>(m_key->KeySize()));
    const int length = m_key->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), key.data(),
                                                  static_cast<int>(key.size()), Crypt::CRsa::kPkcs1Padding);
    key.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return key;
}

}  // namespace fuzz
