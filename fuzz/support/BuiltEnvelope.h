#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

class FuzzInput;

// An envelope that the client's own writer made, then damaged: bodies that pass the cheap checks of the header
// and reach the inflater, the cipher and the signature check. Reads from `input` a byte of flags (bit 0 compress,
// bit 1 encipher for KeyPair, bit 2 sign with it, bits 3 to 5 the count of damaged bytes, bit 6 a cut at a
// pseudo-random place), a byte that seeds the damage, a record of content type ("json" when empty) and takes the
// rest as the body. Empty when the writer refuses.
std::vector<std::uint8_t> BuildDamagedEnvelope(FuzzInput& input);

}  // namespace fuzz
