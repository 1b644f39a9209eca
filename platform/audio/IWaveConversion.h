#pragma once

#include "platform/kernel/Types.h"

namespace plat {

// Flags of a conversion call: convert whole source blocks only; this is the last call of the stream.
constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020;

struct WaveConversionResult {
    DWORD sourceUsed = 0;
    DWORD destinationUsed = 0;
};

// One open conversion stream from a source wave format to a PCM format, in place of a compression manager
// stream. It keeps its state between calls, so consecutive blocks of one stream convert without seams. One thread
// uses a stream at a time.
class IWaveConversion {
public:
    virtual ~IWaveConversion() = default;

    // The destination size a block of `sourceBytes` needs; 0 when a block of that size cannot be converted.
    virtual DWORD SizeBySource(DWORD sourceBytes) const = 0;
    // Converts what it can of `source` into `destination`. Output that does not fit waits inside the stream for
    // the next call; a destination of `SizeBySource` bytes always has room for a whole block.
    virtual WaveConversionResult Convert(const BYTE* source, DWORD sourceLength, BYTE* destination,
                                         DWORD destinationLength, DWORD flags) = 0;
};

}  // namespace plat
