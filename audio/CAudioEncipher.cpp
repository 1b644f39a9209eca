/*
 * Enciphers encoded packets under one AES key and wraps that key for the recipient. Both
 * constructors go through UseKey, which sets cipher and key together; GetInitString then wraps the
 * key for the peer, whose CAudioDecipher restores it. ProcessBuffer replaces each payload with the
 * result of EncryptPacket, and without a cipher it passes buffers on unchanged.
 */
#include "audio/CAudioEncipher.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/Base64.h"
#include "foundation/ClientLog.h"
#include "net/CRsa.h"

namespace {

constexpr std::size_t kRandomKeyBytes = 32;
constexpr std::uint32_t kLengthFieldBytes = 2;

}  // namespace

CAudioEncipher::CAudioEncipher(CClient* controller) : m_controller(controller) {
    std::vector<std::uint8_t> key(kRandomKeyBytes);
    // OpenSSL reports success with 1 only. On failure no cipher is made, so IsValid stays false.
    if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        LogToClient(m_controller, kLogError, L"Can't make audio key");
        return;
    }
    UseKey(key);
}

CAudioEncipher::CAudioEncipher(CClient* controller, std::span<const std::uint8_t> key) : m_controller(controller) {
    UseKey(key);
}

void CAudioEncipher::UseKey(std::span<const std::uint8_t> key) {
    int error = 0;
    m_cipher = CAesBlockCipher::Create(key, true, error);
    if (!m_cipher) {
        LogToClient(m_controller, kLogError, L"Can't restore key, error %d", error);
        m_key.clear();
        return;
    }
    // Kept only once the cipher exists, so the key that GetInitString wraps is the one packets are
    // enciphered with.
    m_key.assign(key.begin(), key.end());
}

std::string CAudioEncipher::GetInitString(Crypt::CRsa* rsa) {
    if (!m_cipher || rsa == nullptr || !rsa->HasKey()) {
        return {};
    }
    // An RSA result is as long as the key's modulus, whatever the length of the wrapped content
    // key.
    std::vector<std::uint8_t> wrapped(static_cast<std::size_t>(rsa->KeySize()));
    const int length = rsa->Encrypt(m_key.data(), static_cast<int>(m_key.size()), wrapped.data(),
                                    static_cast<int>(wrapped.size()), Crypt::CRsa::kPkcs1Padding);
    return length > 0 ? Base64Encode(wrapped.data(), static_cast<std::size_t>(length)) : std::string();
}

AudioHeaderDesc CAudioEncipher::EncryptPacket(const std::uint8_t* data, std::uint32_t size) {
    // 65535 bytes is the most that the 16-bit length field can express.
    if (!m_cipher || data == nullptr || size == 0 || size > std::numeric_limits<std::uint16_t>::max()) {
        return {};
    }
    constexpr std::uint32_t kBlock = CAesBlockCipher::kBlockSize;
    const std::uint32_t wholeBlocks = size / kBlock;
    const std::uint32_t tail = size % kBlock;
    // A size of 20 gives one whole block and a tail of 4, hence two blocks and a packet of 2 + 32
    // = 34 bytes.
    const std::uint32_t blocks = wholeBlocks + (tail != 0 ? 1 : 0);
    AudioHeaderDesc packet{std::make_shared<std::uint8_t[]>(kLengthFieldBytes + blocks * kBlock),
                           kLengthFieldBytes + blocks * kBlock};
    std::uint8_t* out = packet.data.get();
    // The plain size is stored, not the padded one, so the receiver can drop the padding.
    out[0] = static_cast<std::uint8_t>(size & 0xFF);
    out[1] = static_cast<std::uint8_t>(size >> 8);
    bool ok = m_cipher->Process(data, out + kLengthFieldBytes, wholeBlocks);
    // The tail goes through a zeroed block of its own, because enciphering a full block straight
    // from the input would read past its end.
    if (tail != 0) {
        std::uint8_t last[kBlock] = {};
        std::memcpy(last, data + wholeBlocks * kBlock, tail);
        ok = ok && m_cipher->Process(last, out + kLengthFieldBytes + wholeBlocks * kBlock, 1);
    }
    // If either step failed the whole packet is given up, so no half-filled one gets out.
    return ok ? packet : AudioHeaderDesc();
}

void CAudioEncipher::ProcessBuffer(AudioBufferDesc buffer) {
    if (buffer.data && buffer.size != 0 && m_cipher) {
        const AudioHeaderDesc packet = EncryptPacket(buffer.data.get(), buffer.size);
        if (packet.IsEmpty()) {
            // Never let a packet through in the clear on a stream the peer expects enciphered.
            LogToClient(m_controller, kLogError, L"Can't encipher audio packet %u of %u bytes", buffer.index,
                        buffer.size);
        }
        // Replaced only after the log line, which still needs the original size. After a failure
        // the buffer travels on without data.
        buffer.data = packet.data;
        buffer.size = packet.length;
    }
    PushBuffer(buffer);
}
