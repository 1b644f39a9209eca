/*
 * Turns packets made of a two-byte length and AES blocks back into plain audio. SetInitString has
 * to succeed first, since it creates the cipher that DecryptPacket and ProcessBuffer depend on;
 * until then ProcessBuffer hands buffers on as they came. DecryptPacket checks the claimed length
 * against the bytes received before it allocates or deciphers anything.
 */
#include "audio/CAudioDecipher.h"

#include <vector>

#include "foundation/Base64.h"
#include "foundation/ClientLog.h"
#include "net/CRsa.h"

namespace {

constexpr std::uint32_t kLengthFieldBytes = 2;

std::uint32_t RoundUpToBlock(std::uint32_t length) {
    return static_cast<std::uint32_t>(CAesBlockCipher::PaddedSize(length));
}

}  // namespace

CAudioDecipher::CAudioDecipher(CClient* controller) : m_controller(controller) {}

bool CAudioDecipher::SetInitString(const std::string& text, Crypt::CRsa* rsa) {
    // Dropped before any check, so a refused init string leaves no earlier key in use.
    m_cipher.reset();
    if (text.empty()) {
        return Fail(L"ADeciper has got empty init string");
    }
    if (rsa == nullptr || !rsa->HasKey()) {
        return Fail(L"ADeciper has got the wrong key");
    }
    std::vector<std::uint8_t> wrapped;
    if (!Base64DecodeToBuffer(text.data(), text.size(), wrapped) || wrapped.empty()) {
        return Fail(L"ADeciper has failed to decode init string");
    }
    std::vector<std::uint8_t> key(static_cast<std::size_t>(rsa->KeySize()));
    const int length = rsa->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), key.data(),
                                                static_cast<int>(key.size()), Crypt::CRsa::kPkcs1Padding);
    if (length <= 0) {
        return Fail(L"ADeciper has failed to decrypt init string");
    }
    // The buffer was sized for the RSA key; cut to the deciphered length, its size tells the
    // cipher how long the AES key is.
    key.resize(static_cast<std::size_t>(length));
    int error = 0;
    m_cipher = CAesBlockCipher::Create(key, false, error);
    if (!m_cipher) {
        return Fail(L"ADeciper has failed to init");
    }
    return true;
}

bool CAudioDecipher::Fail(const wchar_t* reason) {
    LogToClient(m_controller, kLogError, reason);
    return false;
}

AudioHeaderDesc CAudioDecipher::DecryptPacket(const std::uint8_t* data, std::uint32_t size) {
    if (!m_cipher || data == nullptr || size <= kLengthFieldBytes) {
        return {};
    }
    // Low byte first, as CAudioEncipher writes it.
    const std::uint32_t length = data[0] | (static_cast<std::uint32_t>(data[1]) << 8);
    // A packet holds at least one block, every block its length calls for, and at most one block more.
    constexpr std::uint32_t kOneBlockPacket = kLengthFieldBytes + CAesBlockCipher::kBlockSize;
    // For a length of 20 the blocks take 32 bytes, so sizes from 34 to 38 pass. The length is at
    // most 65535, so the sum cannot wrap, and the first test keeps the subtraction from going
    // below zero.
    const bool accepted = size >= kOneBlockPacket && length + kOneBlockPacket >= size &&
                          RoundUpToBlock(length) <= size - kLengthFieldBytes;
    if (!accepted || length == 0) {
        return {};
    }
    const std::uint32_t padded = RoundUpToBlock(length);
    auto plain = std::make_shared<std::uint8_t[]>(padded);
    // Only the blocks that the length calls for are deciphered; a surplus block is ignored.
    if (!m_cipher->Process(data + kLengthFieldBytes, plain.get(), padded / CAesBlockCipher::kBlockSize)) {
        return {};
    }
    // The length excludes the padding that still lies at the end of the array.
    return {plain, length};
}

void CAudioDecipher::ProcessBuffer(AudioBufferDesc buffer) {
    if (buffer.data && buffer.size > kLengthFieldBytes && m_cipher) {
        const AudioHeaderDesc packet = DecryptPacket(buffer.data.get(), buffer.size);
        // A refused packet leaves the buffer without data, yet it is still pushed with its index
        // and format.
        buffer.data = packet.data;
        buffer.size = packet.length;
    }
    PushBuffer(buffer);
}
