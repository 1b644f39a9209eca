/*
 * Lists the wave devices of one direction as endpoints with wide texts and notes which is the
 * default.
 */
#include "platform/AudioEndpoints.h"

#include <optional>

#include "platform/audio/AudioSystems.h"
#include "platform/detail/Utf8Text.h"

namespace plat {

AudioEndpointList ListAudioEndpoints(AudioFlow flow) {
    AudioEndpointList list;
    const std::optional<WaveDeviceSlot> preferred = DefaultWaveDevice(flow);
    for (const WaveDeviceSlot& device : ListWaveDevices(flow)) {
        AudioEndpoint endpoint;
        endpoint.id = detail::WidenUtf8(device.entry.name);
        endpoint.friendlyName = detail::WidenUtf8(device.entry.description);
        // Backend and name must both match, as a name alone need not be unique across backends.
        // The id is copied before the move below empties the endpoint.
        if (preferred && preferred->backend == device.backend && preferred->entry.name == device.entry.name) {
            list.defaultCommunicationsId = endpoint.id;
        }
        list.active.push_back(std::move(endpoint));
    }
    return list;
}

}  // namespace plat
