#pragma once

#include <string>

#include "platform/audio/AudioEndpoints.h"

namespace audio {

// Whether an active endpoint of `flow` has exactly the id `id`, as the volume and mute controls find their device.
bool IsActiveEndpoint(plat::AudioFlow flow, const std::wstring& id);

}  // namespace audio
