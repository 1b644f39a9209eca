#pragma once

#include <cstdint>
#include <span>

class CProtocolParser;

namespace fuzz {

// Feeds a reply stream into `parser` in pieces of the sizes `splitSeed` picks (RandomSplits), growing the parser as
// a reading step does; true when a whole envelope stands in the parser.
bool ReceiveInPieces(CProtocolParser& parser, std::span<const std::uint8_t> stream, std::uint8_t splitSeed);

}  // namespace fuzz
