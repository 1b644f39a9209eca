/*
 * Opens a card's jacks through a replaceable backend, falling back to ALSA when none is set.
 */
#include "platform/audio/CardJacks.h"

#include "platform/audio/AlsaJacks.h"
#include "platform/audio/BackendSlot.h"

namespace plat {
namespace {

BackendSlot<JackBackend>& Backend() {
    static auto* slot = new BackendSlot<JackBackend>;
    return *slot;
}

}  // namespace

void SetJackBackend(std::shared_ptr<JackBackend> backend) {
    Backend().Set(std::move(backend));
}

std::unique_ptr<CardJacks> OpenCardJacks(unsigned card) {
    // This copy keeps the backend alive through Open even if another thread replaces it.
    const std::shared_ptr<JackBackend> backend = Backend().Get();
    return backend ? backend->Open(card) : OpenAlsaJacks(card);
}

}  // namespace plat
