#pragma once

#include <memory>
#include <string>

#include "platform/audio/DeviceMixer.h"

namespace plat {

// The control device of the card behind an ALSA PCM device: "hw:CARD=x" for any device of card x
// ("plughw:CARD=x,DEV=0", "sysdefault:CARD=x"); a name without a card, such as "default", names a control device
// of its own.
std::string AlsaControlName(const std::string& device);

// The simple mixer of that control device; null for the other backends' devices and for a card without a volume
// element or a boost.
std::unique_ptr<DeviceMixer> OpenAlsaMixer(AudioFlow flow, const std::string& device);

}  // namespace plat
