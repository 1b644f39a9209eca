#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/CAudioFilterDefaultImpl.h"
#include "audio/IContentKeyWrap.h"
#include "foundation/CAesBlockCipher.h"

class CLogger;

// Deciphers the packets of an incoming enciphered stream with the content key its sender handed over.
class CAudioDecipher : public CAudioFilterDefaultImpl {
public:
    explicit CAudioDecipher(CLogger* log);

    // Restores the content key from the sender's init string with the client's private key; false, with a log
    // line, when the text is empty or undecodable, the key cannot be unwrapped, or AES does not take it.
    bool SetInitString(const std::string& text, IContentKeyWrap* rsa);
    // The plain bytes of one enciphered packet; empty without a key or for a packet whose lengths do not agree.
    AudioHeaderDesc DecryptPacket(const std::uint8_t* data, std::uint32_t size);

    void ProcessBuffer(AudioBufferDesc buffer) override;

private:
    bool Fail(const wchar_t* reason);

    CLogger* m_log;
    std::unique_ptr<CAesBlockCipher> m_cipher;
};
