#include "fuzz/support/DecoderRun.h"

#include <memory>

#include "audio/CAudioFilterDeflateBase.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/GuardedBytes.h"

namespace fuzz {

namespace {

// The end of the chain: reads what the decoder pushes, which must be as long as it says.
class ReadingSink : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override {
        if (buffer.data) {
            Touch({buffer.data.get(), buffer.size});
        }
    }
};

void TouchPcm(const AudioHeaderDesc& pcm) {
    if (pcm.data) {
        Touch({pcm.data.get(), pcm.length});
    }
}

}  // namespace

void RunDecoder(CAudioFilterDeflateBase& decoder, FuzzInput& input) {
    // The header stays where it is while the packets come: a decoder may read it again.
    static GuardedBytes header;
    static GuardedBytes packet;
    const std::span<const std::uint8_t> headerBytes = header.Place(input.Record());
    decoder.SetHeader({header.Shared(), static_cast<std::uint32_t>(headerBytes.size())});
    const auto sink = std::make_shared<ReadingSink>();
    if (!decoder.Start(sink, nullptr)) {
        decoder.Stop();
        return;
    }
    for (std::uint32_t index = 0; !input.AtEnd(); ++index) {
        const std::span<const std::uint8_t> bytes = packet.Place(input.Record());
        if (bytes.empty()) {
            TouchPcm(decoder.Conceal(decoder.GetPacketDuration() * decoder.GetOutputFormat().sampleRate / 1000));
            continue;
        }
        AudioBufferDesc buffer;
        buffer.data = packet.Shared();
        buffer.size = static_cast<std::uint32_t>(bytes.size());
        buffer.index = index;
        decoder.ProcessBuffer(buffer);
    }
    TouchPcm(decoder.DrainDecoder());
    decoder.Stop();
}

}  // namespace fuzz
