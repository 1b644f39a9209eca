#pragma once

#include <memory>

#include "platform/audio/IWaveConversion.h"
#include "platform/audio/WaveFormatRecord.h"

namespace plat {

// The converters this system has, in place of the installed compression manager drivers: PCM to PCM (any
// channel, sample type and rate change that SpeexPcmConverter takes) and MPEG audio to PCM (Mpg123Decoder).

// Whether some converter turns `source` into `destination` in one step.
bool QueryWaveConversion(const WaveFormatRecord& source, const WaveFormatRecord& destination);
// A stream of the first converter that does; null when none does.
std::unique_ptr<IWaveConversion> OpenWaveConversion(const WaveFormatRecord& source,
                                                    const WaveFormatRecord& destination);

}  // namespace plat
