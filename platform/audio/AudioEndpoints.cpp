/*
 * Turns the wave device listing into endpoint records with wide-character names, and marks the
 * default by its id, which stays empty when the default device is not in the list.
 */
#include "platform/audio/AudioEndpoints.h"

#include <optional>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/audio/AudioSystems.h"

namespace plat {

AudioEndpointList ListAudioEndpoints(AudioFlow flow) {
    AudioEndpointList list;
    const std::optional<WaveDeviceSlot> preferred = DefaultWaveDevice(flow);
    for (const WaveDeviceSlot& device : ListWaveDevices(flow)) {
        AudioEndpoint endpoint;
        endpoint.id = Utf8ToWide(device.entry.name);
        endpoint.friendlyName = Utf8ToWide(device.entry.description);
        // Names are unique only within a system, so the backend must match too.
        if (preferred && preferred->backend == device.backend && preferred->entry.name == device.entry.name) {
            list.defaultCommunicationsId = endpoint.id;
        }
        list.active.push_back(std::move(endpoint));
    }
    return list;
}

}  // namespace plat
