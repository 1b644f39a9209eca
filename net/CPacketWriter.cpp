/*
 * Builds an envelope in one run of Serialize. After the header texts and numbers, the body is
 * deflated, enciphered and signed in that order, and each stage adds the header lines that
 * describe its result. The length in cl and the signature therefore belong to the final bytes, as
 * they are sent. A failure at any stage goes through Fail, which empties header and body. Settings
 * stay in place for the next call.
 */
#include "net/CPacketWriter.h"

#include <openssl/rand.h>

#include <climits>

#include "foundation/Base64.h"
#include "foundation/CAesBlockCipher.h"
#include "net/CRsa.h"
#include "net/EnvelopeHeader.h"

namespace {

constexpr std::size_t kRandomContentKeyBytes = 16;

}  // namespace

CPacketWriter::CPacketWriter(std::string contentType) : m_ct(std::move(contentType)) {}

CPacketWriter::CPacketWriter(std::string contentType, std::string userName, std::string network)
    : m_ct(std::move(contentType)), m_un(std::move(userName)), m_nw(std::move(network)) {}

void CPacketWriter::SetContentKey(std::span<const std::uint8_t> key) {
    m_contentKey.assign(key.begin(), key.end());
    // A flag is needed because m_contentKey also receives the random keys, so a filled key does
    // not show that it was supplied.
    m_contentKeySupplied = true;
}

bool CPacketWriter::Fail() {
    m_header.clear();
    m_body.clear();
    return false;
}

bool CPacketWriter::WriteTexts() {
    const std::pair<const char*, const std::string*> texts[] = {
        {"un", &m_un},   {"nw", &m_nw},   {"id", &m_id}, {"ch", &m_ch},
        {"cid", &m_cid}, {"rid", &m_rid}, {"rt", &m_rt}, {"cmd", &m_cmd},
    };
    // Unlike the texts below, the content type is not skipped when empty.
    if (!net::IsHeaderValueText(m_ct)) {
        return false;
    }
    // Assigning rather than appending drops the header of an earlier call.
    m_header = "MB\nct:" + m_ct;
    for (const auto& [key, value] : texts) {
        if (value->empty()) {
            continue;
        }
        if (!net::IsHeaderValueText(*value)) {
            return false;
        }
        m_header += '\n';
        m_header += key;
        m_header += ':';
        m_header += *value;
    }
    return true;
}

bool CPacketWriter::Serialize(std::string_view body) {
    m_body.clear();
    if (!WriteTexts()) {
        return Fail();
    }
    if (m_keepAlive) {
        m_header += "\nka:1";
    }
    if (m_ki != 0) {
        m_header += "\nki:" + std::to_string(m_ki);
    }
    const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    // An empty body is not deflated, so it has no icl line even with compression on.
    const bool deflated = m_compress && !plain.empty();
    if (deflated) {
        m_header += "\nicl:" + std::to_string(plain.size());
        if (!m_deflate.Deflate(plain, m_body)) {
            return Fail();
        }
    }
    if (m_receiver) {
        if (!Encipher(deflated ? std::span<const std::uint8_t>(m_body) : plain)) {
            return Fail();
        }
    } else if (!deflated) {
        m_body.assign(plain.begin(), plain.end());
    }
    if (m_jl != 0) {
        m_header += "\njl:" + std::to_string(m_jl);
    }
    m_header += "\ncl:" + std::to_string(m_body.size());
    if (m_signer && !Sign()) {
        return Fail();
    }
    m_header += "\n\n";
    return true;
}

// Writes ocl and the wrapped key and leaves the zero-padded, enciphered bytes as the body.
bool CPacketWriter::Encipher(std::span<const std::uint8_t> plain) {
    // Zero padding cannot be told from data, so the length before padding has to travel along: 20
    // bytes give ocl:20 and, in 16-byte blocks, cl:32.
    m_header += "\nocl:" + std::to_string(plain.size());
    // A copy, because `plain` may be a view of m_body, which is replaced only at the end.
    std::vector<std::uint8_t> padded(plain.begin(), plain.end());
    padded.resize(CAesBlockCipher::PaddedSize(plain.size()), 0);
    if (!m_contentKeySupplied) {
        m_contentKey.assign(kRandomContentKeyBytes, 0);
        if (RAND_priv_bytes(m_contentKey.data(), static_cast<int>(m_contentKey.size())) != 1) {
            return false;
        }
    }
    std::vector<std::uint8_t> wrapped(static_cast<std::size_t>(m_receiver->KeySize()));
    // Encrypt takes the length as an int; a longer key becomes -1 and is handled like a failed
    // wrapping.
    const int wrappedLength =
        m_contentKey.size() > INT_MAX
            ? -1
            : m_receiver->Encrypt(m_contentKey.data(), static_cast<int>(m_contentKey.size()), wrapped.data(),
                                  static_cast<int>(wrapped.size()), Crypt::CRsa::kPkcs1Padding);
    if (wrappedLength < 1) {
        return false;
    }
    m_header += "\nkey:" + Base64Encode(wrapped.data(), static_cast<std::size_t>(wrappedLength));
    int error = 0;
    const auto cipher = CAesBlockCipher::Create(m_contentKey, true, error);
    if (!cipher || !cipher->Process(padded.data(), padded.data(), padded.size() / CAesBlockCipher::kBlockSize)) {
        return false;
    }
    m_body = std::move(padded);
    return true;
}

bool CPacketWriter::Sign() {
    const std::string signature = m_signer->Sign(m_body.data(), m_body.size());
    if (signature.empty()) {
        return false;
    }
    m_header += "\nsign:" + signature;
    return true;
}
