#include "platform/audio/DeviceMixer.h"

#include <mutex>

#include "platform/audio/AlsaMixer.h"

namespace plat {
namespace {

struct BackendState {
    std::mutex mutex;
    std::shared_ptr<MixerBackend> backend;
};

BackendState& Backend() {
    static auto* state = new BackendState;
    return *state;
}

}  // namespace

void SetMixerBackend(std::shared_ptr<MixerBackend> backend) {
    std::lock_guard lock(Backend().mutex);
    Backend().backend = std::move(backend);
}

std::unique_ptr<DeviceMixer> OpenDeviceMixer(AudioFlow flow, const std::string& device) {
    std::shared_ptr<MixerBackend> backend;
    {
        std::lock_guard lock(Backend().mutex);
        backend = Backend().backend;
    }
    return backend ? backend->Open(flow, device) : OpenAlsaMixer(flow, device);
}

}  // namespace plat
