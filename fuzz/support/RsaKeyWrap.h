#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/IContentKeyWrap.h"

namespace Crypt {
class CRsa;
}

namespace fuzz {

// The content-key wrap of the audio cipher over the client's own RSA class, as the controller wires it.
class RsaKeyWrap : public IContentKeyWrap {
public:
    explicit RsaKeyWrap(std::shared_ptr<Crypt::CRsa> key) : m_key(std::move(key)) {}

    bool HasKey() override;
    std::vector<std::uint8_t> Wrap(std::span<const std::uint8_t> key) override;
    std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> wrapped) override;

private:
    std::shared_ptr<Crypt::CRsa> m_key;
};

}  // namespace fuzz
