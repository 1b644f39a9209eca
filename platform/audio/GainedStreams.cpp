/*
 * Wraps a device's stream in one that scales samples by the device's software volume and forwards
 * everything else. Playback is scaled on a copy before the inner stream takes it; capture is
 * scaled in place after the inner stream has filled the buffer. The volume is looked up by device
 * name on each Write and Read, so the wrappers keep no volume themselves. Wrap decides at opening
 * whether a stream gets a wrapper at all.
 */
#include "platform/audio/GainedStreams.h"

#include <optional>
#include <vector>

#include "platform/audio/SoftwareGain.h"

namespace plat {
namespace {

class GainedPlayback final : public IPlaybackStream {
public:
    GainedPlayback(std::unique_ptr<IPlaybackStream> stream, std::string device, const PcmLayout& layout)
        : m_stream(std::move(stream)), m_device(std::move(device)), m_layout(layout) {}

    // Forwarded explicitly, as is HandBackOrder: the interface has default answers for both, which
    // would otherwise hide those of the wrapped device.
    MMRESULT AcceptWrite() override { return m_stream->AcceptWrite(); }

    // The caller's block stays as it is: the scaled copy is what the device takes.
    long Write(const BYTE* data, DWORD frames) override {
        const int percent = SoftwareVolume(AudioFlow::Render, m_device);
        // At full volume the block goes on without a copy.
        if (percent == kFullSoftwareVolume) {
            return m_stream->Write(data, frames);
        }
        // The buffer is a member so that its memory is reused from block to block. When the device
        // takes only some of the frames, the rest can be offered again from the caller's unscaled
        // block, so no frame is scaled twice.
        m_scaled.assign(data, data + static_cast<std::size_t>(frames) * m_layout.BlockAlign());
        ScaleSamples(m_scaled.data(), frames, m_layout, percent);
        return m_stream->Write(m_scaled.data(), frames);
    }

    std::uint64_t Position() override { return m_stream->Position(); }
    void Wait(bool wantRoom, std::uint64_t frame) override { m_stream->Wait(wantRoom, frame); }
    void Wake() override { m_stream->Wake(); }
    void Drop() override { m_stream->Drop(); }
    std::vector<std::size_t> HandBackOrder(std::size_t ready) override { return m_stream->HandBackOrder(ready); }

private:
    const std::unique_ptr<IPlaybackStream> m_stream;
    const std::string m_device;
    const PcmLayout m_layout;
    std::vector<BYTE> m_scaled;
};

class GainedCapture final : public ICaptureStream {
public:
    GainedCapture(std::unique_ptr<ICaptureStream> stream, std::string device, const PcmLayout& layout)
        : m_stream(std::move(stream)), m_device(std::move(device)), m_layout(layout) {}

    void Start() override { m_stream->Start(); }
    void Stop() override { m_stream->Stop(); }
    MMRESULT AcceptAdd() override { return m_stream->AcceptAdd(); }

    long Read(BYTE* data, DWORD frames) override {
        const long read = m_stream->Read(data, frames);
        const int percent = SoftwareVolume(AudioFlow::Capture, m_device);
        // Only the frames really read are scaled: if 480 are asked for and 100 arrive, the other
        // 380 places are not touched. A count of 0 or -1 goes back to the caller as it is.
        if (read > 0 && percent != kFullSoftwareVolume) {
            ScaleSamples(data, static_cast<std::size_t>(read), m_layout, percent);
        }
        return read;
    }

    void Wait(DWORD frames) override { m_stream->Wait(frames); }
    void Wake() override { m_stream->Wake(); }
    std::vector<std::size_t> HandBackOrder(std::size_t ready) override { return m_stream->HandBackOrder(ready); }

private:
    const std::unique_ptr<ICaptureStream> m_stream;
    const std::string m_device;
    const PcmLayout m_layout;
};

// Gained is named by the caller, while Stream follows from the argument. The wrapper takes
// ownership of the stream; a format that DescribePcm cannot describe gets the same stream back,
// without a wrapper.
template <class Gained, class Stream>
std::unique_ptr<Stream> Wrap(const std::string& device, const WAVEFORMATEX& format, std::unique_ptr<Stream> stream) {
    const std::optional<PcmLayout> layout = DescribePcm(WaveFormatRecord(format));
    if (!layout) {
        return stream;
    }
    return std::make_unique<Gained>(std::move(stream), device, *layout);
}

}  // namespace

std::unique_ptr<IPlaybackStream> WithSoftwareGain(const std::string& device, const WAVEFORMATEX& format,
                                                  std::unique_ptr<IPlaybackStream> stream) {
    return Wrap<GainedPlayback>(device, format, std::move(stream));
}

std::unique_ptr<ICaptureStream> WithSoftwareGain(const std::string& device, const WAVEFORMATEX& format,
                                                 std::unique_ptr<ICaptureStream> stream) {
    return Wrap<GainedCapture>(device, format, std::move(stream));
}

}  // namespace plat
