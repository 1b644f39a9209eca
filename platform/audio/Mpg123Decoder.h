#pragma once

#include <memory>

#include "platform/audio/IWaveConversion.h"
#include "platform/audio/WaveFormatRecord.h"

struct mpg123_handle_struct;

namespace plat {

// The MPEG audio decoder (Layers I to III, MPEG-1 and MPEG-2) behind libmpg123: turns a stream of whole or
// partial frames into 8 or 16-bit PCM with the stream's own channels and rate, as a codec driver would; channel
// and rate changes are left to the PCM converter.
class Mpg123Decoder final : public IWaveConversion {
public:
    static bool Supports(const WaveFormatRecord& source, const WaveFormatRecord& destination);
    static std::unique_ptr<IWaveConversion> Open(const WaveFormatRecord& source, const WaveFormatRecord& destination);

    ~Mpg123Decoder() override;
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    // Bounded by the lowest bitrate the stream's rate allows, plus two frames held from earlier blocks.
    DWORD SizeBySource(DWORD sourceBytes) const override;
    // Takes the whole source; decoded audio that does not fit stays in the decoder for the next call.
    WaveConversionResult Convert(const BYTE* source, DWORD sourceLength, BYTE* destination, DWORD destinationLength,
                                 DWORD flags) override;

private:
    Mpg123Decoder(mpg123_handle_struct* handle, const WAVEFORMATEX& destination);

    mpg123_handle_struct* m_handle;
    WAVEFORMATEX m_destination;
};

}  // namespace plat
