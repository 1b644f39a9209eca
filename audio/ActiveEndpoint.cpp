/*
 * Lists the endpoints of one flow afresh on each call and looks for an exact id match among the
 * active ones.
 */
#include "audio/ActiveEndpoint.h"

#include <algorithm>

namespace audio {

bool IsActiveEndpoint(plat::AudioFlow flow, const std::wstring& id) {
    const plat::AudioEndpointList endpoints = plat::ListAudioEndpoints(flow);
    return std::any_of(endpoints.active.begin(), endpoints.active.end(),
                       [&](const plat::AudioEndpoint& endpoint) { return endpoint.id == id; });
}

}  // namespace audio
