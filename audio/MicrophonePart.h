#pragma once

#include <string>

#include "platform/audio/AudioEndpoints.h"

namespace audio {

// The part of a capture endpoint that is a microphone, by ALSA's names: the device's description, else the first of
// its mixer elements, whose name holds the word "Mic" or "Microphone" in any case ("Front Mic", "Headset Mic Boost",
// "USB Microphone"); empty when none does, as for a line input or a device without a mixer.
std::wstring FindMicrophonePart(const plat::AudioEndpoint& endpoint);
bool HasMicrophonePart(const plat::AudioEndpoint& endpoint);

}  // namespace audio
