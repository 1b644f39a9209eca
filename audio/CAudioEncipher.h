#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/CAudioFilterDefaultImpl.h"
#include "foundation/CAesBlockCipher.h"

class CClient;

namespace Crypt {
class CRsa;
}

// Enciphers every encoded packet of a capture chain with a content key of its own. An enciphered packet is the
// plain length (16-bit little-endian) followed by the plain packet in AES blocks, the last one padded with zeros.
class CAudioEncipher : public CAudioFilterDefaultImpl {
public:
    // A fresh 32-byte key from the secure random source (AES-256). The controller's log hears of failures.
    explicit CAudioEncipher(CClient* controller);
    // A given key of 16, 24 or 32 bytes; any other leaves the filter without key, passing packets unchanged.
    CAudioEncipher(CClient* controller, std::span<const std::uint8_t> key);

    // The key enciphered with the recipient's public key (PKCS#1 version 1.5), in base64; empty when either side
    // has no key or the encryption fails.
    std::string GetInitString(Crypt::CRsa* rsa);
    // One packet enciphered; empty without a key, for an empty packet, or for one too long for its length field.
    AudioHeaderDesc EncryptPacket(const std::uint8_t* data, std::uint32_t size);

    void ProcessBuffer(AudioBufferDesc buffer) override;

    bool IsValid() const { return m_cipher != nullptr; }
    const std::vector<std::uint8_t>& GetKey() const { return m_key; }

private:
    void UseKey(std::span<const std::uint8_t> key);

    CClient* m_controller;
    std::vector<std::uint8_t> m_key;
    std::unique_ptr<CAesBlockCipher> m_cipher;
};
