#pragma once

#include <memory>
#include <string>

#include "platform/audio/DeviceMixer.h"

namespace plat {

// The simple mixer of the card behind an ALSA PCM device ("hw:CARD=x,DEV=0" is card x's; a name without a card,
// such as "default", is taken as the name of a control device); null for the other backends' devices and for a
// card without a volume element, a boost or a switch.
std::unique_ptr<DeviceMixer> OpenAlsaMixer(AudioFlow flow, const std::string& device);

}  // namespace plat
