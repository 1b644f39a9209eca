#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HexMd5.h"
#include "foundation/SharedBytes.h"
#include "net/CInflateStream.h"
#include "net/EnvelopeHeader.h"

namespace Crypt {
class CRsa;
}

// Reads one incoming stream of envelopes (or one datagram holding a media frame) from the bytes its owner
// receives, in place in one buffer that grows by doubling up to a limit. The owner writes received bytes behind
// the fill (`Reserve`, `GetWriteBuffer`, `SetWritten`, or `Feed`), then moves on with `NextPacket`,
// `SkipGarbage` or by dropping the parser. Used by one thread at a time.
class CProtocolParser {
public:
    static constexpr std::size_t kDefaultCapacity = 8192;
    static constexpr std::size_t kDefaultLimit = 262144;

    CProtocolParser();
    CProtocolParser(std::size_t capacity, std::size_t limit);

    // Makes room for `n` more bytes where it can and gives the free space behind the fill. A stream that keeps
    // asking for room it cannot get is reset from the eleventh refusal in a row on.
    std::size_t Reserve(std::size_t n);
    // Where the next received bytes go; valid until the next `Reserve`.
    std::uint8_t* GetWriteBuffer() { return m_buffer.data() + m_fill; }
    // Copies `n` bytes behind the fill and accounts them; false when there is no room for them.
    bool Feed(const void* bytes, std::size_t n);
    // Accounts `n` bytes already written behind the fill. Once the envelope is complete, gives the count of
    // bytes beyond it (0 otherwise).
    std::size_t SetWritten(std::size_t n);

    bool IsDone() const { return m_done; }
    bool IsFailed() const { return m_failed; }
    // Failed on a header whose envelope cannot fit the buffer at its growth limit, or whose body would inflate
    // beyond `EnvelopeHeader::kMaxIcl`: the bytes that follow are that envelope's body, so no later envelope is to
    // be looked for in them.
    bool IsOversized() const { return m_oversized; }
    // A key text is present and ocl is not 0.
    bool IsEncrypted() const { return m_header.key.length > 0 && m_header.ocl != 0; }

    const std::string& GetContentType() const { return m_header.ct; }
    const std::string& GetUserName() const { return m_header.un; }
    const std::string& GetNetwork() const { return m_header.nw; }
    const std::string& GetChannel() const { return m_header.ch; }
    const std::string& GetCid() const { return m_header.cid; }
    const std::string& GetRid() const { return m_header.rid; }
    const std::string& GetRt() const { return m_header.rt; }
    const std::string& GetCmd() const { return m_header.cmd; }
    const std::string& GetRes() const { return m_header.res; }
    const std::string& GetMid() const { return m_header.mid; }
    const std::string& GetPid() const { return m_header.pid; }
    const std::string& GetDur() const { return m_header.dur; }
    bool IsKeepAlive() const { return m_header.ka; }
    bool GetC() const { return m_header.c; }
    int GetIcl() const { return m_header.icl; }
    int GetOcl() const { return m_header.ocl; }
    int GetCl() const { return m_header.cl; }
    // References into the buffer, valid until the buffer next changes.
    std::string_view GetKey() const { return View(m_header.key); }
    std::string_view GetTo() const { return View(m_header.to); }
    std::string_view GetSign() const { return View(m_header.sign); }

    // The body as it now stands: as received, deciphered, or inflated (less the inflate shortfall).
    std::span<const std::uint8_t> GetBody() const;
    // The MD5 digest of the body as received, taken when the envelope completed.
    const Md5Bytes& GetBodyDigest() const { return m_bodyDigest; }

    // Goes on to the bytes after the current envelope, or past garbage after a failure; true when bytes remain
    // and were taken up again.
    bool NextPacket();
    // Drops everything before the next "MB\n" (a magic line cut off by the end of the bytes counts), searching
    // behind the envelope when it was complete, and gives the count of bytes kept at the buffer start, which the
    // caller passes to `SetWritten`.
    std::size_t SkipGarbage();
    // Moves `size` bytes at `offset` to the buffer start and resets the parser.
    void ApplyTail(std::size_t offset, std::size_t size);
    // Forgets the envelope and every byte; the buffer and its capacity stay.
    void Reset();
    // The bytes received so far, valid until the buffer next changes.
    std::span<const std::uint8_t> GetFilled() const { return {m_buffer.data(), m_fill}; }
    // Gives the buffer `size` bytes, never fewer than it holds nor more than its growth limit.
    void SetBufferSize(std::size_t size);
    // A copy of the done envelope's bytes as they stand in the buffer; null while it is not done.
    SharedBytes CopyPacket() const;

    // Opens the enciphered body of a done envelope with the private key of `keyPair`; true when the body is now
    // plain. A body that cannot be opened marks the parser failed.
    bool DecryptContent(Crypt::CRsa* keyPair);
    // Inflates the compressed body of a done envelope (icl not 0); true when the body is now inflated. A body
    // that does not inflate marks the parser failed.
    bool Inflate();
    // Checks the sign header against the body digest with the sender's public key.
    bool VerifySignature(Crypt::CRsa* key);

private:
    std::size_t Grow(std::size_t n);
    void ParseHeaderIfComplete();
    void FailOversized();
    bool AssumMediaContent();
    bool FailDecrypt();
    bool InflateInPlace(std::size_t icl);
    bool InflateSeparately(std::size_t icl);
    void TakeShortfall(std::size_t produced, std::size_t icl);
    std::string_view View(const BufferRange& range) const;

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_limit;
    std::size_t m_fill = 0;
    std::size_t m_bodyOffset = 0;
    // Where the search for the end of a header that is still arriving goes on.
    std::size_t m_headerScanFrom = 1;
    // Where the bytes after the envelope begin, and how many there are.
    std::size_t m_tailOffset = 0;
    std::size_t m_beyond = 0;
    bool m_failed = false;
    bool m_oversized = false;
    bool m_done = false;
    EnvelopeHeader m_header;
    CInflateStream m_inflateStream;
    std::vector<std::uint8_t> m_inflated;
    std::size_t m_shortfall = 0;
    Md5Bytes m_bodyDigest{};
    int m_refusedReservations = 0;
};
