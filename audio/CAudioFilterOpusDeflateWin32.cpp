/*
 * Decodes Opus packets and hides losses one packet late. `Conceal` first only notes the missing
 * length in `m_pendingLoss`; the next `Decode` tries to rebuild it from the error correction data
 * in the following packet, while a second loss or `DrainDecoder` falls back to the codec's own
 * concealment. The Opus decoder carries state from call to call, so lost and received sound must
 * go through it in playing order.
 */
#include "audio/CAudioFilterOpusDeflateWin32.h"

#include <opus/opus.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "audio/CodecBytes.h"
#include "foundation/ClientLog.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 4;
constexpr std::uint32_t kMaxPacketMs = 120;
// Room for the longest packet Opus allows (120 ms at 48000 Hz).
constexpr std::uint32_t kMinDecodeSamples = 5760;

// The sampling rates an Opus decoder can be created with.
bool IsAcceptedRate(std::uint32_t rate) {
    return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000;
}

bool IsAcceptedFrameMs(std::uint32_t frameMs) {
    return frameMs == 5 || frameMs == 10 || frameMs == 20 || frameMs == 40 || frameMs == 60;
}

}  // namespace

CAudioFilterOpusDeflateWin32::~CAudioFilterOpusDeflateWin32() {
    DestroyDecoder();
}

bool CAudioFilterOpusDeflateWin32::IsReady() {
    THREAD_MISC::CGuard guard(Lock());
    return m_decoder != nullptr;
}

std::shared_ptr<CAudioFilterDeflateBase> CAudioFilterOpusDeflateWin32::Clone() {
    return CloneAs<CAudioFilterOpusDeflateWin32>();
}

bool CAudioFilterOpusDeflateWin32::InitDecoder() {
    const AudioHeaderDesc& header = StoredHeader();
    if (m_decoder != nullptr || header.IsEmpty() || header.length != kHeaderBytes) {
        return false;
    }
    // The rate is stored low byte first: 0x80, 0x3E gives 62 * 256 + 128 = 16000.
    const std::uint32_t rate = header.data[1] * 256u + header.data[0];
    const std::uint32_t framesPerPacket = header.data[2];
    const std::uint32_t frameMs = header.data[3];
    // Holding a packet to 120 ms keeps it within what Opus can carry; the single-byte factors
    // cannot overflow the product.
    if (!IsAcceptedRate(rate) || framesPerPacket == 0 || frameMs * framesPerPacket > kMaxPacketMs ||
        !IsAcceptedFrameMs(frameMs)) {
        return false;
    }
    int error = OPUS_OK;
    m_decoder = opus_decoder_create(static_cast<opus_int32>(rate), 1, &error);
    if (error != OPUS_OK) {
        DestroyDecoder();
    }
    SetStreamParams(rate, frameMs, framesPerPacket);
    return m_decoder != nullptr;
}

void CAudioFilterOpusDeflateWin32::DestroyDecoder() {
    if (m_decoder != nullptr) {
        opus_decoder_destroy(m_decoder);
        m_decoder = nullptr;
    }
    // A loss left over from this stream must not be concealed at the start of the next one.
    m_pendingLoss = 0;
    m_pcm = {};
}

AudioHeaderDesc CAudioFilterOpusDeflateWin32::Decode(const std::uint8_t* data, std::uint32_t size) {
    if (m_decoder == nullptr || size > INT_MAX) {
        return {};
    }
    const auto length = static_cast<opus_int32>(size);
    const std::uint32_t packetSamples = std::max(FramesPerPacket() * SamplesPerFrame(), kMinDecodeSamples);
    // The room is kept from packet to packet: only what a packet produced is copied out.
    std::vector<std::int16_t>& pcm = m_pcm;
    // The restored loss and the packet share one array. At 16000 Hz with a 60 ms loss pending that
    // is 960 + 5760 = 6720 samples.
    if (pcm.size() < m_pendingLoss + packetSamples) {
        pcm.resize(m_pendingLoss + packetSamples);
    }
    std::uint32_t produced = 0;
    if (m_pendingLoss > 0) {
        const auto lost = static_cast<int>(m_pendingLoss);
        // The last argument asks for the previous packet's sound out of this packet's data, so the
        // length given must be exactly that of the loss.
        int restored = opus_decode(m_decoder, data, length, pcm.data(), lost, 1);
        if (restored < 0) {
            LogToClient(Controller(), kLogError, L"Opus FEC restoring error %d", restored);
            // Null data makes Opus extrapolate from its own state, so the gap is still filled when
            // restoring fails.
            restored = opus_decode(m_decoder, nullptr, 0, pcm.data(), lost, 0);
        }
        produced = restored > 0 ? static_cast<std::uint32_t>(restored) : 0;
        m_pendingLoss = 0;
    }
    // Written behind the restored samples. If this call fails, the restored part is still
    // returned.
    const int decoded = opus_decode(m_decoder, data, length, pcm.data() + produced, static_cast<int>(packetSamples), 0);
    if (decoded < 0) {
        LogToClient(Controller(), kLogError, L"Opus FEC decoding error %d", decoded);
    } else {
        produced += static_cast<std::uint32_t>(decoded);
    }
    return audio::CopySamples(pcm, produced);
}

AudioHeaderDesc CAudioFilterOpusDeflateWin32::Conceal(std::uint32_t samples) {
    // A single loss waits for the next packet, whose forward error correction may rebuild it.
    AudioHeaderDesc pcm = m_pendingLoss > 0 ? ConcealPendingLoss() : AudioHeaderDesc();
    // Set after the earlier loss has been concealed, because `ConcealPendingLoss` clears the
    // field. Of two losses in a row, the first call returns nothing and the second returns the
    // first one's sound.
    m_pendingLoss = samples;
    return pcm;
}

AudioHeaderDesc CAudioFilterOpusDeflateWin32::DrainDecoder() {
    return m_pendingLoss > 0 ? ConcealPendingLoss() : AudioHeaderDesc();
}

AudioHeaderDesc CAudioFilterOpusDeflateWin32::ConcealPendingLoss() {
    std::vector<std::int16_t> pcm(m_pendingLoss);
    m_pendingLoss = 0;
    if (m_decoder == nullptr) {
        return {};
    }
    // Opus accepts only multiples of 2.5 ms here, which whole frames of the accepted lengths
    // satisfy.
    const int concealed = opus_decode(m_decoder, nullptr, 0, pcm.data(), static_cast<int>(pcm.size()), 0);
    return concealed > 0 ? audio::CopySamples(pcm, static_cast<std::size_t>(concealed)) : AudioHeaderDesc();
}

std::wstring CAudioFilterOpusDeflateWin32::GetCodecName() {
    return L"opus";
}
