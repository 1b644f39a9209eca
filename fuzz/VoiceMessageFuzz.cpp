// The packets a peer sends to an incoming voice message: any index (a tunnel's packet numbers included), any
// length, empty and repeated packets, a header or none, interleaved with the playback clock and the message's end;
// some go the client node's way, through the session's adapter, with a length the payload may not have. Each step
// is a choice byte, a 32-bit index (high byte first) and a record: the packet.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/SharedBytes.h"
#include "fuzz/support/FuzzInput.h"
#include "messaging/CMessageIn.h"
#include "messaging/SessionIncomingMessage.h"

namespace {

std::uint32_t Index(fuzz::FuzzInput& input) {
    std::uint32_t index = 0;
    for (const std::uint8_t byte : input.Bytes(4)) {
        index = index << 8 | byte;
    }
    return index;
}

AudioBufferDesc Packet(std::span<const std::uint8_t> bytes, std::uint32_t index) {
    AudioBufferDesc buffer;
    if (!bytes.empty()) {
        buffer.data = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[bytes.size()]);
        std::memcpy(buffer.data.get(), bytes.data(), bytes.size());
    }
    buffer.size = static_cast<std::uint32_t>(bytes.size());
    buffer.index = index;
    buffer.time = index;
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t setup = input.Byte();
    MESSAGING::Services services;
    services.isPlaying = [](const MESSAGING::CMessageBase*) { return true; };
    auto message = std::make_shared<MESSAGING::CMessageIn>(nullptr, services, nullptr, nullptr, (setup & 1) != 0);
    message->SetViaTunnel((setup & 2) != 0);
    message->SetPacketDuration(setup >> 2);
    MESSAGING::SessionIncomingMessage adapter(message);
    while (!input.AtEnd()) {
        const std::uint8_t choice = input.Byte();
        std::uint32_t index = Index(input);
        const std::span<const std::uint8_t> bytes = input.Record();
        switch (choice % 7) {
            case 0:
                if (message->OnTunnelPacketNumber(index)) {
                    message->ProcessBuffer(Packet(bytes, index));
                }
                break;
            case 1: {
                const AudioBufferDesc header = Packet(bytes, 0);
                message->SetHeader({header.data, header.size});
                break;
            }
            case 2:
                message->Pull();
                break;
            case 3:
                message->Finish();
                break;
            case 6:
                // The node checks a tunnel packet's number, then hands the packet over with that number.
                if (!adapter.IsTunnel() || adapter.OnTunnelPacketNumber(index)) {
                    adapter.ProcessBuffer(MakeSharedBytes(bytes), bytes.size() + choice / 7 * 64, index, index,
                                          static_cast<std::int8_t>(choice) >> 4);
                }
                break;
            default:
                message->ProcessBuffer(Packet(bytes, index));
                break;
        }
        if (message->GetStoredCount() > MESSAGING::CMessageIn::kIndexLimit) {
            std::fprintf(stderr, "the store grew to %u positions\n", message->GetStoredCount());
            std::abort();
        }
    }
    message->GetGapPercent();
    message->GetMissingPercent(message->GetStoredCount());
    adapter.GetMissingPercent();
    return 0;
}
