#pragma once

#include <memory>

#include <openssl/evp.h>

#include "audio/IContentKeyWrap.h"

namespace test {

// A real RSA key wrap over OpenSSL, standing in for the client's RSA helper: PKCS#1 version 1.5 padding, a
// public-key wrap and a private-key unwrap.
class TestRsaKeyWrap : public IContentKeyWrap {
public:
    // A key pair of 2048 bits, made once per test program.
    static std::shared_ptr<TestRsaKeyWrap> PrivateKey();
    // The public half of the same key: it wraps, but cannot unwrap.
    static std::shared_ptr<TestRsaKeyWrap> PublicKey();
    // No key at all.
    static std::shared_ptr<TestRsaKeyWrap> Empty();

    explicit TestRsaKeyWrap(EVP_PKEY* key) : m_key(key, EVP_PKEY_free) {}

    bool HasKey() override { return m_key != nullptr; }
    std::vector<std::uint8_t> Wrap(std::span<const std::uint8_t> key) override;
    std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> wrapped) override;

private:
    std::shared_ptr<EVP_PKEY> m_key;
};

}  // namespace test
