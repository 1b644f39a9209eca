#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/CAudioFilterDefaultImpl.h"
#include "foundation/CAesBlockCipher.h"

class CClient;

namespace Crypt {
class CRsa;
}

// Deciphers the packets of an incoming enciphered stream with the content key its sender handed over.
class CAudioDecipher : public CAudioFilterDefaultImpl {
public:
    // The controller's log hears of refused keys.
    explicit CAudioDecipher(CClient* controller);

    // Restores the content key from the sender's init string with the client's private key (PKCS#1 version 1.5);
    // false, with a log line, when the text is empty or undecodable, the key cannot be deciphered, or AES does not
    // take it.
    bool SetInitString(const std::string& text, Crypt::CRsa* rsa);
    // The plain bytes of one enciphered packet; empty without a key or for a packet whose lengths do not agree.
    AudioHeaderDesc DecryptPacket(const std::uint8_t* data, std::uint32_t size);

    void ProcessBuffer(AudioBufferDesc buffer) override;

private:
    bool Fail(const wchar_t* reason);

    CClient* m_controller;
    std::unique_ptr<CAesBlockCipher> m_cipher;
};
