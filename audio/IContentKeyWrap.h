#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The RSA side of handing a content key to a peer: the key is wrapped with the peer's public key and unwrapped
// with the client's private key, both with PKCS#1 version 1.5 padding.
class IContentKeyWrap {
public:
    virtual ~IContentKeyWrap() = default;
    virtual bool HasKey() = 0;
    // Empty on failure.
    virtual std::vector<std::uint8_t> Wrap(std::span<const std::uint8_t> key) = 0;
    virtual std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> wrapped) = 0;
};
