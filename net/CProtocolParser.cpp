/*
 * Turns received bytes into envelopes within one buffer. `SetWritten` drives the parsing: it moves
 * the fill forward, looks for a header until one is accepted, then waits for `cl` body bytes and
 * marks the envelope done. `DecryptContent` and `Inflate` then rework the body by moving offsets,
 * while `m_tailOffset` and `m_beyond` keep track of the bytes that follow it. `NextPacket` brings
 * those bytes to the front and parses them again, or looks for the next magic line after a
 * failure. For an envelope both enciphered and compressed, decrypting comes first, since inflating
 * reads the body `DecryptContent` leaves.
 */
#include "net/CProtocolParser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/Base64.h"
#include "foundation/CAesBlockCipher.h"
#include "foundation/CLogger.h"
#include "net/CRsa.h"
#include "net/MediaFrame.h"

namespace {

constexpr int kRefusalsBeforeReset = 10;
// The longest marker of a header's end, "\r\n\r\n", less one byte: a marker may have begun that far back.
constexpr std::size_t kHeaderEndOverlap = 3;
constexpr std::string_view kMagicLine = "MB\n";

}  // namespace

CProtocolParser::CProtocolParser() : CProtocolParser(kDefaultCapacity, kDefaultLimit) {}

// Capacity is at least 1 so that doubling makes progress, and the limit is never below the
// starting capacity.
CProtocolParser::CProtocolParser(std::size_t capacity, std::size_t limit)
    : m_buffer(std::max<std::size_t>(capacity, 1)), m_limit(std::max(limit, m_buffer.size())) {}

// Doubles only while the result stays within the limit, and never shrinks. With capacity 8192,
// fill 8000 and n 1000, the 192 free bytes are too few, so the buffer becomes 16384 and 8384 bytes
// are free. A resize may move the storage, so pointers and views taken earlier are no longer
// valid.
std::size_t CProtocolParser::Grow(std::size_t n) {
    std::size_t capacity = m_buffer.size();
    while (capacity - m_fill < n && capacity <= m_limit / 2) {
        capacity *= 2;
    }
    if (capacity != m_buffer.size()) {
        m_buffer.resize(capacity);
    }
    return capacity - m_fill;
}

std::size_t CProtocolParser::Reserve(std::size_t n) {
    std::size_t free = Grow(n);
    if (free >= n) {
        m_refusedReservations = 0;
        return free;
    }
    LogGlobal(kLogError, L"(PP) Not enough bufSize capacity: have %d, requested:%d, allowed:%d", m_buffer.size(), n,
              free);
    // Not even an empty buffer could hold this many bytes, so the refusal does not count towards a
    // reset.
    if (n > m_limit) {
        return free;
    }
    if (++m_refusedReservations > kRefusalsBeforeReset) {
        LogGlobal(kLogError, L"(PP)Reset parser: can't write anything for a while");
        Reset();
        // After the reset the fill is 0, so the whole buffer counts as free.
        free = Grow(n);
        // Still too little room counts on as the tenth refusal, so that every further one resets again.
        m_refusedReservations = free >= n ? 0 : kRefusalsBeforeReset;
    }
    return free;
}

// True says only that there was room; a header that does not parse shows in `IsFailed`. A null
// pointer is accepted with a count of 0.
bool CProtocolParser::Feed(const void* bytes, std::size_t n) {
    if ((bytes == nullptr && n != 0) || Reserve(n) < n) {
        return false;
    }
    std::copy_n(static_cast<const std::uint8_t*>(bytes), n, GetWriteBuffer());
    SetWritten(n);
    return true;
}

std::size_t CProtocolParser::SetWritten(std::size_t n) {
    // A done or failed envelope takes no more bytes until `NextPacket`, `SkipGarbage` or `Reset`
    // clears the state.
    if (m_failed || m_done) {
        LogGlobal(kLogInfo, L"(PP)CProtocolParser::SetWritten incorrect parser state,IsFailed=%d,IsDone=%d",
                  static_cast<int>(m_failed), static_cast<int>(m_done));
        return 0;
    }
    if (n > m_buffer.size() - m_fill) {
        LogGlobal(kLogError, L"(PP)CProtocolParser::SetWritten beyond the buffer: %d of %d", n,
                  m_buffer.size() - m_fill);
        m_failed = true;
        return 0;
    }
    m_fill += n;
    m_beyond = 0;
    // An offset of 0 means that no header has been accepted yet, as a body always has a header
    // before it.
    if (m_bodyOffset == 0) {
        ParseHeaderIfComplete();
    }
    const auto cl = static_cast<std::size_t>(m_header.cl);
    if (m_failed || m_bodyOffset == 0 || m_fill - m_bodyOffset < cl) {
        return 0;
    }
    // With the body at 120, `cl` 50 and a fill of 200, the tail begins at 170 and 30 bytes lie
    // beyond.
    m_tailOffset = m_bodyOffset + cl;
    m_beyond = m_fill - m_tailOffset;
    m_done = true;
    // The digest has to be taken now: `DecryptContent` overwrites these bytes, and
    // `VerifySignature` needs them as received.
    foundation::Md5Digest(m_buffer.data() + m_bodyOffset, cl, m_bodyDigest);
    return m_beyond;
}

void CProtocolParser::ParseHeaderIfComplete() {
    const std::span<const std::uint8_t> received(m_buffer.data(), m_fill);
    switch (net::ScanEnvelopeHeader(received, m_headerScanFrom)) {
        case HeaderScan::Incomplete:
            // Resumes 3 bytes before the fill, so after 100 bytes the next search starts at 97 and
            // finds a marker split between two reads.
            m_headerScanFrom = m_fill > kHeaderEndOverlap ? m_fill - kHeaderEndOverlap : 1;
            return;
        case HeaderScan::NotAnEnvelope:
            // Bytes that do not start an envelope get one more chance as a media frame before the
            // parser fails.
            m_failed = !AssumMediaContent();
            return;
        case HeaderScan::Complete:
            break;
    }
    std::size_t bodyOffset = 0;
    if (!net::ParseEnvelopeHeader(received, m_header, bodyOffset)) {
        m_failed = true;
        return;
    }
    // The whole envelope must fit the buffer at its largest, or it could never complete. cl is a non-negative int,
    // so the sum cannot wrap.
    if (bodyOffset + static_cast<std::size_t>(m_header.cl) > m_limit) {
        LogGlobal(kLogError, L"(PP) CProtocolParser: cl %d beyond the buffer limit %d", m_header.cl, m_limit);
        FailOversized();
        return;
    }
    // Nor may its body inflate beyond the largest body: one that announces more is never taken in.
    if (m_header.icl > EnvelopeHeader::kMaxIcl) {
        LogGlobal(kLogError, L"(PP) CProtocolParser: icl %d beyond the limit %d", m_header.icl,
                  EnvelopeHeader::kMaxIcl);
        FailOversized();
        return;
    }
    // Set last, once every check has passed, because a non-zero offset is what tells `SetWritten`
    // that the header is accepted.
    m_bodyOffset = bodyOffset;
}

void CProtocolParser::FailOversized() {
    m_failed = true;
    m_oversized = true;
}

bool CProtocolParser::AssumMediaContent() {
    // Too few bytes fail at once instead of waiting for more, since a frame's header is expected
    // whole in its datagram.
    if (m_fill < MediaFrameHeader::kSize) {
        return false;
    }
    const MediaFrameHeader frame = net::ReadMediaFrameHeader(
        std::span<const std::uint8_t, MediaFrameHeader::kSize>(m_buffer.data(), MediaFrameHeader::kSize));
    if (frame.cl < 1 || frame.mid <= 0) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::AssumMediaContent rejected %d/%d/%d", frame.cl, frame.mid,
                  frame.pid);
        return false;
    }
    if (frame.cl > MediaFrameHeader::kMaxPayload) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::AssumMediaContent rejected by cl %d", frame.cl);
        return false;
    }
    if (frame.mid > MediaFrameHeader::kMaxMid) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::AssumMediaContent rejected by mid %d", frame.mid);
        return false;
    }
    // The frame is presented as an envelope of content type "a", so completion, the getters and
    // `GetBody` work the same for both kinds.
    EnvelopeHeader header;
    header.ct = "a";
    header.mid = std::to_string(frame.mid);
    header.pid = std::to_string(frame.pid);
    header.cl = frame.cl;
    m_header = std::move(header);
    m_bodyOffset = MediaFrameHeader::kSize;
    return true;
}

// A separately inflated body takes precedence over the one in the buffer. The shortfall is cut
// from the end: an `icl` of 1000 with 990 bytes produced gives a span of 990.
std::span<const std::uint8_t> CProtocolParser::GetBody() const {
    const std::span<const std::uint8_t> body =
        !m_inflated.empty() ? std::span<const std::uint8_t>(m_inflated)
                            : std::span<const std::uint8_t>(m_buffer.data() + m_bodyOffset,
                                                            std::min<std::size_t>(m_header.cl, m_fill - m_bodyOffset));
    return body.first(body.size() - std::min(m_shortfall, body.size()));
}

// Ranges are offsets from the buffer start, so they stay right when the buffer grows, though a
// view made earlier does not.
std::string_view CProtocolParser::View(const BufferRange& range) const {
    return {reinterpret_cast<const char*>(m_buffer.data()) + range.offset, range.length};
}

// True does not promise a complete envelope, as the bytes taken up may hold only its beginning.
// Called while an envelope is still arriving, it drops what has been received.
bool CProtocolParser::NextPacket() {
    if (m_failed) {
        const std::size_t kept = SkipGarbage();
        if (kept == 0) {
            return false;
        }
        SetWritten(kept);
        return true;
    }
    if (m_done && m_beyond > 0) {
        // Copied first because `ApplyTail` resets `m_beyond`.
        const std::size_t beyond = m_beyond;
        ApplyTail(m_tailOffset, beyond);
        SetWritten(beyond);
        return true;
    }
    Reset();
    return false;
}

void CProtocolParser::SetBufferSize(std::size_t size) {
    // The fill never exceeds the limit, so the lower bound cannot pass the upper one, as
    // `std::clamp` requires.
    m_buffer.resize(std::clamp<std::size_t>(size, std::max<std::size_t>(m_fill, 1), m_limit));
}

std::size_t CProtocolParser::SkipGarbage() {
    if (m_fill == 0) {
        Reset();
        return 0;
    }
    const std::size_t count = m_fill;
    const std::string_view received(reinterpret_cast<const char*>(m_buffer.data()), count);
    // A complete envelope whose body did not open is skipped whole: its body is the sender's bytes, not the stream,
    // and an envelope hidden in it must not be read as a real one.
    const std::size_t from = m_done ? m_tailOffset : 1;
    // After a failed header the search starts at 1, so the magic line at offset 0 is not found
    // again and each call makes progress.
    std::size_t position = received.find(kMagicLine, from);
    if (position == std::string_view::npos) {
        // The next envelope's magic line may have been cut off by the end of the bytes received so far.
        for (std::size_t tail = std::min(kMagicLine.size() - 1, count - from); tail > 0; --tail) {
            // The longest possible piece is tried first: bytes ending in "MB" keep 2, bytes ending
            // in "M" keep 1.
            if (received.ends_with(kMagicLine.substr(0, tail))) {
                position = count - tail;
                break;
            }
        }
    }
    if (position == std::string_view::npos) {
        Reset();
        LogGlobal(kLogError, L"(PP) CProtocolParser::SkipGarbage - throw away %d bytes", count);
        return 0;
    }
    LogGlobal(kLogError, L"(PP) CProtocolParser::SkipGarbage - move %d bytes forward", count);
    ApplyTail(position, count - position);
    return count - position;
}

// Leaves the fill at 0: the moved bytes are in place but uncounted until the caller passes their
// number to `SetWritten`. A refused move changes nothing.
void CProtocolParser::ApplyTail(std::size_t offset, std::size_t size) {
    if (offset == 0 || size == 0) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::ApplyTail - illegal move attempt: offset:%d, size:%d", offset,
                  size);
        return;
    }
    // Compared by subtraction, because `offset + size` could wrap.
    if (offset > m_buffer.size() || size > m_buffer.size() - offset) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::ApplyTail - illegal move attempt: offset:%d, size:%d, bufsize:%d",
                  offset, size, m_buffer.size());
        return;
    }
    // Source and target may overlap, which `memmove` allows. `Reset` leaves the buffer's contents
    // alone, so the moved bytes survive it.
    std::memmove(m_buffer.data(), m_buffer.data() + offset, size);
    Reset();
}

// `m_refusedReservations` is left out on purpose: `Reserve` counts refusals across resets.
void CProtocolParser::Reset() {
    m_header = EnvelopeHeader{};
    m_fill = 0;
    m_bodyOffset = 0;
    m_headerScanFrom = 1;
    m_tailOffset = 0;
    m_beyond = 0;
    m_failed = false;
    m_oversized = false;
    m_done = false;
    m_inflated.clear();
    m_shortfall = 0;
    m_bodyDigest = {};
}

SharedBytes CProtocolParser::CopyPacket() const {
    if (!m_done) {
        return nullptr;
    }
    // Ends at the tail, so bytes of the next envelope are left out. A body already deciphered or
    // inflated in place is copied in that form.
    return MakeSharedBytes(std::span<const std::uint8_t>(m_buffer.data(), m_tailOffset));
}

bool CProtocolParser::FailDecrypt() {
    m_failed = true;
    return false;
}

// The key header holds the content key, RSA-wrapped and in Base64; that key opens the AES body in
// place. Call it once per envelope: key and `ocl` stay in the header, so a second call would take
// the plain body for ciphertext.
bool CProtocolParser::DecryptContent(Crypt::CRsa* keyPair) {
    if (m_failed || !m_done) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::DecryptContent incorrect parser state,IsFailed=%d",
                  static_cast<int>(m_failed));
        return false;
    }
    const int cl = m_header.cl;
    const int ocl = m_header.ocl;
    const std::string_view keyText = GetKey();
    std::vector<std::uint8_t> wrapped;
    // `cl` counts whole cipher blocks and `ocl` the plain bytes in them, so `cl` below `ocl` is
    // refused before their difference is used as the padding. The `INT_MAX` bound protects the
    // cast to int below.
    if (keyText.empty() || ocl == 0 || cl < ocl || cl % CAesBlockCipher::kBlockSize != 0 || keyPair == nullptr ||
        !Base64DecodeToBuffer(keyText.data(), keyText.size(), wrapped) || wrapped.size() > INT_MAX) {
        return FailDecrypt();
    }
    std::vector<std::uint8_t> contentKey(static_cast<std::size_t>(keyPair->KeySize()));
    const int keyLength =
        keyPair->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), contentKey.data(),
                                     static_cast<int>(contentKey.size()), Crypt::CRsa::kPkcs1Padding);
    if (keyLength <= 0) {
        return FailDecrypt();
    }
    int error = 0;
    const auto cipher = CAesBlockCipher::Create(std::span(contentKey.data(), keyLength), false, error);
    std::uint8_t* body = m_buffer.data() + m_bodyOffset;
    if (!cipher || !cipher->Process(body, body, cl / CAesBlockCipher::kBlockSize)) {
        return FailDecrypt();
    }
    // The plain bytes end where the padded ones ended, so the bytes after the envelope stay where they are.
    const auto padding = static_cast<std::size_t>(cl - ocl);
    // With `cl` 48 and `ocl` 45, the 45 plain bytes move forward by 3 and the body offset follows,
    // while `m_tailOffset` stays valid.
    std::memmove(body + padding, body, static_cast<std::size_t>(ocl));
    m_bodyOffset += padding;
    m_header.cl = ocl;
    return true;
}

bool CProtocolParser::Inflate() {
    // An `icl` of 0 means the body is not compressed; that gives false without failing the parser.
    if (m_failed || !m_done || m_header.icl == 0) {
        return false;
    }
    const auto icl = static_cast<std::size_t>(m_header.icl);
    // With a fill of 9000 and `icl` 20000, a 16384-byte buffer grows to 32768 and the body is
    // inflated in place. Near the limit, where the room cannot be had, a separate vector takes it.
    if (!(Grow(icl) >= icl ? InflateInPlace(icl) : InflateSeparately(icl))) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CProtocolParser::InflateInPlace(std::size_t icl) {
    // The bytes after the envelope make room for the inflated body right behind the compressed one.
    std::uint8_t* tail = m_buffer.data() + m_tailOffset;
    // With the body at 100, `cl` 50, `icl` 200 and 10 bytes beyond, those 10 move from 150 to 350
    // and the output fills 150 to 349.
    std::memmove(tail + icl, tail, m_beyond);
    const auto produced =
        m_inflateStream.Inflate({m_buffer.data() + m_bodyOffset, static_cast<std::size_t>(m_header.cl)}, {tail, icl});
    if (!produced) {
        // Puts the following bytes back where `m_tailOffset` says they are, so that `SkipGarbage`
        // can still find the next envelope.
        std::memmove(tail, tail + icl, m_beyond);
        return false;
    }
    m_bodyOffset = m_tailOffset;
    m_header.cl = m_header.icl;
    m_fill += icl;
    m_tailOffset += icl;
    TakeShortfall(*produced, icl);
    return true;
}

// The buffer and its offsets stay as they were, so `m_header.cl` remains the compressed length
// here; the inflated size comes from `GetBody`.
bool CProtocolParser::InflateSeparately(std::size_t icl) {
    m_inflated.assign(icl, 0);
    const auto produced =
        m_inflateStream.Inflate({m_buffer.data() + m_bodyOffset, static_cast<std::size_t>(m_header.cl)}, m_inflated);
    if (!produced) {
        // Must be emptied, since `GetBody` prefers this vector whenever it holds anything.
        m_inflated.clear();
        return false;
    }
    TakeShortfall(*produced, icl);
    return true;
}

// A stream that gives fewer bytes than announced is logged but accepted; `GetBody` trims the
// missing end.
void CProtocolParser::TakeShortfall(std::size_t produced, std::size_t icl) {
    m_shortfall = icl - produced;
    if (m_shortfall > 0) {
        LogGlobal(kLogError, L"(PP) Inflate: cl:%d,icl:%d,defect:%d", m_header.cl, icl, m_shortfall);
    }
}

// Works before or after decrypting and inflating, because it uses the stored digest and the sign
// text lies in the header, which neither changes. A missing sign or key gives false without
// failing the parser.
bool CProtocolParser::VerifySignature(Crypt::CRsa* key) {
    if (m_failed || !m_done) {
        LogGlobal(kLogError, L"(PP) CProtocolParser::VerifySignature incorrect parser state,IsFailed=%d",
                  static_cast<int>(m_failed));
        return false;
    }
    const std::string_view sign = GetSign();
    return !sign.empty() && key != nullptr && key->Verify(m_bodyDigest.data(), sign.data(), sign.size());
}
