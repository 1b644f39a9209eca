#include "platform/AudioEndpoints.h"

namespace plat {

AudioEndpointList ListAudioEndpoints(AudioFlow) {
    return {};
}

}  // namespace plat
