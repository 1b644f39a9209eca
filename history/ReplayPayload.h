#pragma once

#include <cstdint>
#include <functional>
#include <span>

class CLogger;

namespace history {

// Told each record of a stored voice payload: the first is the codec's stream header, every later one with bytes a
// packet. The bytes are valid during the call only.
using PayloadRecordSink = std::function<void(bool header, std::span<const std::uint8_t> bytes)>;

// Walks the records of a stored voice payload (each a 4-byte little-endian head whose low 16 bits give the length,
// then the bytes). A payload of 4 bytes or less is a success with nothing, and so are at most 4 bytes after a record.
// A record running past the end fails with a log line; the records before it were told. The payload file is read from
// disk, so nothing in it is trusted.
bool ParseVoicePayload(std::span<const std::uint8_t> payload, CLogger* logger, const PayloadRecordSink& sink);

}  // namespace history
