/*
 * Turns captured PCM of arbitrary buffer sizes into packets of a fixed number of codec frames.
 * `ProcessBuffer` resamples if needed and hands the samples to `Accumulate`, which fills
 * `m_frameBuffer`, calls the codec's `EncodeFrame` for each full frame and `FinishPacket` for each
 * full packet, then pushes the result. `SetParams` must have sized the buffers before samples
 * arrive. Whatever is left over between calls stays in the frame buffer and the codec until more
 * input or `FinishStream` completes it.
 */
#include "audio/CAudioFilterInflateBase.h"

#include <algorithm>
#include <cstring>

#include "audio/CodecBytes.h"
#include "foundation/ClientLog.h"
#include "platform/audio/WaveFormatRecord.h"

CAudioFilterInflateBase::CAudioFilterInflateBase(CClient* controller) : m_controller(controller) {}

void CAudioFilterInflateBase::Stop() {
    CAudioFilterDefaultImpl::Stop();
    if (m_resampler) {
        m_resampler->Stop();
        m_resampler.reset();
    }
}

void CAudioFilterInflateBase::ProcessBuffer(AudioBufferDesc buffer) {
    if (!IsReady() || !buffer.data || buffer.size == 0) {
        return;
    }
    AudioHeaderDesc pcm{buffer.data, buffer.size};
    // A buffer without a format is taken to be at the codec's rate already.
    if (buffer.format != nullptr && buffer.format->sampleRate != m_sampleRate) {
        pcm = Resample(buffer);
    }
    if (pcm.length < sizeof(std::int16_t)) {
        return;
    }
    // The payload array has no alignment guarantee for 16-bit access, so the samples are copied out.
    std::vector<std::int16_t> samples(pcm.length / 2);
    // The sample count is rounded down, so a stray last byte is left out: 5 bytes give 2 samples.
    std::memcpy(samples.data(), pcm.data.get(), samples.size() * sizeof(std::int16_t));
    Accumulate(samples.data(), static_cast<std::uint32_t>(samples.size()), buffer.callback);
}

// The capture's format taken as 16-bit PCM, converted to the codec's rate.
AudioHeaderDesc CAudioFilterInflateBase::Resample(const AudioBufferDesc& buffer) {
    // Built from the first buffer that needs it and then reused, which carries the conversion
    // across buffer borders but expects the capture format to stay the same until `Stop`.
    if (!m_resampler) {
        const CAudioFormat& format = *buffer.format;
        m_resampler = std::make_unique<CResampler>(m_controller);
        m_resampler->Init(plat::MakePcmFormat(16, static_cast<plat::WORD>(format.channels), format.sampleRate),
                          CAudioFormat(16, format.channels, m_sampleRate));
    }
    return m_resampler->Process(buffer.data.get(), buffer.size);
}

void CAudioFilterInflateBase::Accumulate(const std::int16_t* samples, std::uint32_t count,
                                         const std::shared_ptr<ISoundBufferPlayCallback>& callback) {
    while (count > 0 && IsReady()) {
        // With 320-sample frames, 200 samples pending and 500 coming in, the passes take 120, 320
        // and 60: two frames are encoded and 60 samples stay pending.
        const std::uint32_t taken = std::min(m_samplesPerFrame - m_pendingSamples, count);
        std::copy_n(samples, taken, m_frameBuffer.begin() + m_pendingSamples);
        m_pendingSamples += taken;
        samples += taken;
        count -= taken;
        if (m_pendingSamples < m_samplesPerFrame) {
            m_pendingCallback = callback;
            return;
        }
        m_pendingSamples = 0;
        // Only the byte count of a packet's last frame reaches `FinishPacket`; the codec has to
        // keep track of the earlier frames itself.
        const int bytes = EncodeFrame(m_frameBuffer.data(), m_samplesPerFrame);
        if (++m_framesInPacket < m_framesPerPacket) {
            continue;
        }
        m_framesInPacket = 0;
        const AudioHeaderDesc packet = FinishPacket(bytes);
        // An empty packet uses up no index, so the receiver does not see a gap and conceal a loss.
        if (packet.IsEmpty()) {
            continue;
        }
        // The packet ends where this buffer does, or else it carries the callback of input that came before.
        if (count == 0) {
            PushPacket(packet, m_framesPerPacket, callback);
        } else {
            PushPacket(packet, m_framesPerPacket, std::move(m_pendingCallback));
            m_pendingCallback.reset();
        }
    }
}

void CAudioFilterInflateBase::PushPacket(const AudioHeaderDesc& packet, std::uint32_t frames,
                                         std::shared_ptr<ISoundBufferPlayCallback> callback) {
    const auto index = static_cast<std::uint32_t>(m_packetCount);
    // The duration follows the frames really inside: two 20 ms frames at the end of a stream are
    // sent as 40 ms. The format is passed as a pointer to this encoder's member, so it is valid
    // only while the encoder lives.
    PushBuffer({packet.data, packet.length, index, 0, frames * m_frameMs, &m_outputFormat, std::move(callback)});
    ++m_packetCount;
}

// Does nothing when no sample or frame is pending, so a stream that ended on a packet border gets
// no extra packet.
void CAudioFilterInflateBase::FinishStream() {
    if (!IsReady() || (m_pendingSamples == 0 && m_framesInPacket == 0)) {
        return;
    }
    int lastFrameBytes = 0;
    std::uint32_t frames = m_framesInPacket;
    if (m_pendingSamples > 0) {
        // With 100 of 320 samples pending, the other 220 are overwritten with zeros; they would
        // otherwise still hold sound from the previous frame.
        std::fill(m_frameBuffer.begin() + m_pendingSamples, m_frameBuffer.end(), 0);
        m_pendingSamples = 0;
        lastFrameBytes = EncodeFrame(m_frameBuffer.data(), m_samplesPerFrame);
        // `m_framesInPacket` itself is left alone until encoding is done, since the codec reads
        // the frame's position from it through `CurrentFrame`.
        ++frames;
    }
    // Reset before `FinishPacket`, as in `Accumulate`, so the codec sees the same state on both
    // paths. With no partial frame the byte count passed on is 0.
    m_framesInPacket = 0;
    const AudioHeaderDesc packet = FinishPacket(lastFrameBytes);
    if (!packet.IsEmpty()) {
        PushPacket(packet, frames, std::move(m_pendingCallback));
    }
    m_pendingCallback.reset();
}

void CAudioFilterInflateBase::SetParams(std::uint32_t sampleRate, std::uint32_t frameMs,
                                        std::uint32_t framesPerPacket) {
    m_outputFormat = CAudioFormat(16, 1, sampleRate);
    m_sampleRate = sampleRate;
    m_frameMs = frameMs;
    m_framesPerPacket = framesPerPacket;
    // At 16000 Hz and 20 ms this is 20 * 16 = 320. The rate is divided first, so any part below
    // 1000 Hz is cut off.
    m_samplesPerFrame = frameMs * (sampleRate / 1000);
    m_frameBuffer.assign(m_samplesPerFrame, 0);
    // As large as the packet's raw 16-bit PCM: 16 * 20 * 3 * 2 = 1920 bytes for three 20 ms frames
    // at 16000 Hz.
    m_packetBuffer.assign(static_cast<std::size_t>(sampleRate / 1000) * frameMs * framesPerPacket * 2, 0);
    m_pendingSamples = 0;
    m_packetCount = 0;
    m_framesInPacket = 0;
    LogToClient(m_controller, kLogInfo,
                L"New outgoing audio %s, sample rate %d, %d samples in frame, %d frames in packet", GetCodecName(),
                sampleRate, m_samplesPerFrame, framesPerPacket);
}

void CAudioFilterInflateBase::SetOwnHeader(const void* bytes, std::uint32_t length) {
    m_header = audio::CopyBytes(bytes, length);
}

// Leaves partial frames pending, because encoding them here would put silence into the middle of
// the stream.
void CAudioFilterInflateBase::Flush() {}

bool CAudioFilterInflateBase::NeedsData() {
    return true;
}

AudioHeaderDesc CAudioFilterInflateBase::GetHeader() {
    return m_header;
}

std::uint32_t CAudioFilterInflateBase::GetPacketDuration() {
    return m_framesPerPacket * m_frameMs;
}

int CAudioFilterInflateBase::GetPrefill() {
    return 0;
}

int CAudioFilterInflateBase::ReservedQuery() {
    return 0;
}

void CAudioFilterInflateBase::SetJitterMode(bool) {}

int CAudioFilterInflateBase::GetPacketCount() {
    return m_packetCount;
}
