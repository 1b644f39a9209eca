/*
 * Finds the converter for a pair of formats in a fixed table. Query and opening use the same test,
 * but a pair that passes the query can still open as null, for instance when no resampler can be
 * made.
 */
#include "platform/audio/WaveConversions.h"

#include <algorithm>
#include <iterator>

#include "platform/audio/Mpg123Decoder.h"
#include "platform/audio/SpeexPcmConverter.h"

namespace plat {

namespace {

struct Converter {
    bool (*supports)(const WaveFormatRecord&, const WaveFormatRecord&);
    std::unique_ptr<IWaveConversion> (*open)(const WaveFormatRecord&, const WaveFormatRecord&);
};

// The order counts: the first entry that supports a pair opens it.
constexpr Converter kConverters[] = {
    {&SpeexPcmConverter::Supports, &SpeexPcmConverter::Open},
    {&Mpg123Decoder::Supports, &Mpg123Decoder::Open},
};

}  // namespace

bool QueryWaveConversion(const WaveFormatRecord& source, const WaveFormatRecord& destination) {
    return std::any_of(std::begin(kConverters), std::end(kConverters),
                       [&](const Converter& converter) { return converter.supports(source, destination); });
}

std::unique_ptr<IWaveConversion> OpenWaveConversion(const WaveFormatRecord& source,
                                                    const WaveFormatRecord& destination) {
    for (const Converter& converter : kConverters) {
        if (converter.supports(source, destination)) {
            // Final even when null; later entries are not tried.
            return converter.open(source, destination);
        }
    }
    return nullptr;
}

}  // namespace plat
