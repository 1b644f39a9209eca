#include "history/ReplayPayload.h"

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"

namespace history {

bool ParseVoicePayload(std::span<const std::uint8_t> payload, CLogger* logger, const PayloadRecordSink& sink) {
    constexpr std::size_t kHead = 4;
    const std::size_t size = payload.size();
    if (size <= kHead) {
        return true;
    }
    std::size_t position = 0;
    bool header = true;
    // The walk goes on only while more than a head's bytes remain, so every head read here is whole; what is
    // left after the last record (a head's bytes or fewer) is ignored.
    do {
        // The head's high half, the record's duration, plays no part in a replay.
        const std::size_t length = payload[position] | static_cast<std::size_t>(payload[position + 1]) << 8;
        position += kHead;
        if (position + length > size) {
            LogTag(logger, kLogTagHistory, kLogError, L"Audio item parse failure#2: start %d, size %d, lim %d",
                   position, length, size);
            return false;
        }
        if (header || length > 0) {
            sink(header, payload.subspan(position, length));
        }
        header = false;
        position += length;
    } while (position + kHead < size);
    return true;
}

}  // namespace history
