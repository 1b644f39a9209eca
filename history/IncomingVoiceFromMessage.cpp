/*
 * Copies out of an incoming voice message what a received history item needs: its descriptive
 * fields in one call, its audio in the other. The header and the stored packets go through the
 * same record builder.
 */
#include "history/IncomingVoiceFromMessage.h"

#include <span>

#include "messaging/CMessageBase.h"

namespace history {
namespace {

AudioPacketRecord RecordOf(const std::shared_ptr<std::uint8_t[]>& bytes, std::uint32_t length,
                           std::uint32_t durationMs) {
    // A null buffer gives an empty record of length 0, whatever length came with it, so the length
    // agrees with the bytes.
    return AudioPacketRecord{MakeSharedBytes(std::span<const std::uint8_t>(bytes.get(), bytes ? length : 0)),
                             bytes ? length : 0, durationMs};
}

}  // namespace

IncomingVoiceDetails IncomingVoiceDetailsOf(MESSAGING::CMessageBase& message) {
    IncomingVoiceDetails details;
    details.time = message.GetCreated();
    details.codecName = message.GetCodecName();
    details.sender = message.GetRecipient();
    details.author = message.GetAuthor();
    details.authorDisplayName = message.GetAuthorFullName();
    return details;
}

IncomingVoicePackets IncomingVoicePacketsOf(MESSAGING::CMessageBase& message) {
    IncomingVoicePackets packets;
    const AudioHeaderDesc header = message.GetHeader();
    // The stream header isn't played, so its duration is 0.
    packets.header = RecordOf(header.data, header.length, 0);
    for (const MESSAGING::PIECE& piece : message.CopyStoredPackets()) {
        if (piece.HasPayload()) {
            packets.packets.push_back(RecordOf(piece.payload, piece.length, piece.duration));
        }
    }
    return packets;
}

}  // namespace history
