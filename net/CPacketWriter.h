#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/CDeflateStream.h"

namespace Crypt {
class CRsa;
}

// Builds one outgoing envelope: the header text, then the body, which may be deflated, enciphered for one
// receiver and signed by the sender. Built, configured and serialized on one thread.
class CPacketWriter {
public:
    explicit CPacketWriter(std::string contentType);
    CPacketWriter(std::string contentType, std::string userName, std::string network);

    // Header texts; an empty text is left out.
    void SetUserName(std::string value) { m_un = std::move(value); }
    void SetNetwork(std::string value) { m_nw = std::move(value); }
    void SetId(std::string value) { m_id = std::move(value); }
    void SetChannel(std::string value) { m_ch = std::move(value); }
    void SetCid(std::string value) { m_cid = std::move(value); }
    void SetRid(std::string value) { m_rid = std::move(value); }
    void SetRt(std::string value) { m_rt = std::move(value); }
    void SetCmd(std::string value) { m_cmd = std::move(value); }
    void SetKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // The index of the server key that wraps the content key; 0 is left out.
    void SetKi(int ki) { m_ki = ki; }
    // The length of the JSON part of a "j+" body; 0 is left out.
    void SetJl(int jl) { m_jl = jl; }
    void SetCompress(bool compress) { m_compress = compress; }
    // The receiver's public key: the body is enciphered with a content key wrapped under it.
    void SetEncryptionKey(std::shared_ptr<Crypt::CRsa> receiver) { m_receiver = std::move(receiver); }
    // A content key of 16, 24 or 32 bytes in place of a fresh random one for each envelope.
    void SetContentKey(std::span<const std::uint8_t> key);
    // The sender's key pair: the body is signed.
    void SetSigner(std::shared_ptr<Crypt::CRsa> signer) { m_signer = std::move(signer); }

    // Builds the header and the body from `body`; the envelope is the header immediately followed by the body.
    // False, with nothing to send, when a header text would break its line (CR, LF, NUL) or when compression,
    // the content key, its wrapping, the cipher or the signature fails.
    bool Serialize(std::string_view body);

    const std::string& GetHeader() const { return m_header; }
    const std::vector<std::uint8_t>& GetBody() const { return m_body; }

private:
    bool WriteTexts();
    bool Encipher(std::span<const std::uint8_t> plain);
    bool Sign();
    bool Fail();

    std::string m_ct, m_un, m_nw, m_id, m_ch, m_cid, m_rid, m_rt, m_cmd;
    bool m_keepAlive = false;
    int m_ki = 0;
    int m_jl = 0;
    bool m_compress = false;
    std::shared_ptr<Crypt::CRsa> m_receiver;
    std::vector<std::uint8_t> m_contentKey;
    bool m_contentKeySupplied = false;
    std::shared_ptr<Crypt::CRsa> m_signer;
    CDeflateStream m_deflate;
    std::string m_header;
    std::vector<std::uint8_t> m_body;
};
