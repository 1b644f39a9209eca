/*
 * Opens a device's mixer through the backend last set, or through ALSA while none is set.
 */
#include "platform/audio/DeviceMixer.h"

#include "platform/audio/AlsaMixer.h"
#include "platform/audio/BackendSlot.h"

namespace plat {
namespace {

BackendSlot<MixerBackend>& Backend() {
    // Never deleted, so the slot stays usable while static objects are destroyed at exit.
    static auto* slot = new BackendSlot<MixerBackend>;
    return *slot;
}

}  // namespace

void SetMixerBackend(std::shared_ptr<MixerBackend> backend) {
    Backend().Set(std::move(backend));
}

std::unique_ptr<DeviceMixer> OpenDeviceMixer(AudioFlow flow, const std::string& device) {
    // Holding a shared pointer keeps the backend alive through Open even if it is replaced
    // meanwhile.
    const std::shared_ptr<MixerBackend> backend = Backend().Get();
    return backend ? backend->Open(flow, device) : OpenAlsaMixer(flow, device);
}

}  // namespace plat
