#pragma once

#include <memory>
#include <vector>

#include "platform/audio/IWaveConversion.h"
#include "platform/audio/WaveFormatRecord.h"

namespace plat {

// A stream of audio turned from one format into another block after block, without seams between the blocks;
// audio already in the destination's format passes unchanged.
class FormatPipe {
public:
    // Null when no converter turns `from` into `to`.
    static std::unique_ptr<FormatPipe> Open(const WaveFormatRecord& from, const WaveFormatRecord& to);

    // Appends to `out` what `size` more bytes of the source give; a part of a source frame waits for the rest.
    void Push(const BYTE* data, std::size_t size, std::vector<BYTE>& out);
    // Appends what the converter still holds.
    void Finish(std::vector<BYTE>& out);

private:
    FormatPipe(std::unique_ptr<IWaveConversion> conversion, WORD sourceBlock);

    void Convert(DWORD length, DWORD room, DWORD flags, std::vector<BYTE>& out);

    std::unique_ptr<IWaveConversion> m_conversion;  // null while the formats are the same
    WORD m_sourceBlock;
    std::vector<BYTE> m_held;
};

// Whether two formats store their samples alike.
bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);

}  // namespace plat
