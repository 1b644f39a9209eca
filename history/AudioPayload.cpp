/*
 * Joins recorded packets into one buffer of headed records. `AppendRecord` checks nothing itself
 * and relies on `FitsHead` having passed the packet, both for the 16-bit fields and for the number
 * of bytes it copies.
 */
#include "history/AudioPayload.h"

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"

namespace history {
namespace {

constexpr std::uint32_t kLargestField = 0xFFFF;
constexpr std::size_t kHeadBytes = 4;

bool FitsHead(const AudioPacketRecord& packet) {
    // Null bytes count as zero available, so such a packet passes only with length 0 and becomes a
    // head alone.
    const std::size_t available = packet.bytes ? packet.bytes->size() : 0;
    if (packet.length <= kLargestField && packet.durationMs <= kLargestField && packet.length <= available) {
        return true;
    }
    CLogger::WithDefault([&](CLogger& logger) {
        LogTag(&logger, kLogTagHistory, kLogNotice,
               L"History: voice packet of %u bytes and %u ms left out of the payload", packet.length,
               packet.durationMs);
    });
    return false;
}

void AppendRecord(std::vector<std::uint8_t>& payload, const AudioPacketRecord& packet) {
    // A length of 3 and a duration of 20 ms give 0x00140003, which the loop writes as 03 00 14 00
    // on any machine.
    const std::uint32_t head = packet.length | (packet.durationMs << 16);
    for (std::size_t i = 0; i < kHeadBytes; ++i) {
        payload.push_back(static_cast<std::uint8_t>(head >> (8 * i)));
    }
    if (packet.length > 0) {
        payload.insert(payload.end(), packet.bytes->begin(), packet.bytes->begin() + packet.length);
    }
}

}  // namespace

AudioPayload BuildAudioPayload(const std::vector<AudioPacketRecord>& packets) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    for (const AudioPacketRecord& packet : packets) {
        if (FitsHead(packet)) {
            AppendRecord(*bytes, packet);
        }
    }
    if (bytes->empty()) {
        return {};
    }
    // Taken before the return, where the pointer is moved away.
    const auto size = static_cast<std::uint32_t>(bytes->size());
    return AudioPayload{std::move(bytes), size};
}

}  // namespace history
