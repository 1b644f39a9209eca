#pragma once

class CAudioFilterDeflateBase;

namespace fuzz {

class FuzzInput;

// Plays one received stream through `decoder` as the receiving side does without a jitter buffer: the first record
// of `input` is the stream header, every further record one packet and an empty record a lost packet, which the
// codec conceals. The header and each packet lie right before a guard page; every sample pushed is read.
void RunDecoder(CAudioFilterDeflateBase& decoder, FuzzInput& input);

}  // namespace fuzz
