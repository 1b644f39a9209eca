/*
 * Keeps the table of sound systems, the current choice among them and the last device listing for
 * each direction. Live queries ask the chosen backends in order, while index lookups go through
 * the stored listing so that numbers stay stable until the next relisting. The choice and the
 * listings share one mutex, which is released before a backend is asked for its devices.
 */
#include "platform/audio/AudioSystems.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/audio/AlsaDevices.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/WavFileDevices.h"

namespace plat {
namespace {

// Holds a function instead of an object, so a backend is created only when a chosen system is
// first used.
struct SystemFactory {
    const char* name;
    IAudioBackend& (*instance)();
};

IAudioBackend& Alsa() {
    static auto* alsa = new AlsaDevices;
    return *alsa;
}

IAudioBackend& Null() {
    return NullAudio::Instance();
}

IAudioBackend& Files() {
    static auto* files = new WavFileDevices;
    return *files;
}

constexpr SystemFactory kSystems[] = {{"alsa", &Alsa}, {"null", &Null}, {"file", &Files}};

// The mutex guards both other fields. The pointers in `chosen` refer to kSystems, which lives as
// long as the program.
struct State {
    std::mutex mutex;
    std::vector<const SystemFactory*> chosen{&kSystems[0], &kSystems[1], &kSystems[2]};
    std::map<AudioFlow, std::vector<WaveDeviceSlot>> listed;
};

State& TheState() {
    static auto* state = new State;
    return *state;
}

// Returns a copy, so a later SelectAudioSystems does not disturb a caller's loop. The instance
// functions run under the lock, so a backend's constructor must not call back into this code.
std::vector<IAudioBackend*> ChosenSystems() {
    std::lock_guard lock(TheState().mutex);
    std::vector<IAudioBackend*> systems;
    for (const SystemFactory* factory : TheState().chosen) {
        systems.push_back(&factory->instance());
    }
    return systems;
}

std::string ValidChoices() {
    std::string text;
    for (const std::string& name : DefaultAudioSystems()) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::vector<WaveDeviceSlot> LastListing(AudioFlow flow) {
    {
        std::lock_guard lock(TheState().mutex);
        if (const auto found = TheState().listed.find(flow); found != TheState().listed.end()) {
            return found->second;
        }
    }
    // Called without the lock, because RelistWaveDevices takes it. If the choice changes before
    // the lock below, the lookup yields an empty listing.
    RelistWaveDevices(flow);
    std::lock_guard lock(TheState().mutex);
    return TheState().listed[flow];
}

}  // namespace

std::vector<std::string> DefaultAudioSystems() {
    std::vector<std::string> names;
    for (const SystemFactory& system : kSystems) {
        names.emplace_back(system.name);
    }
    return names;
}

// An empty list is valid and leaves no devices; a name given twice lists its devices twice.
bool SelectAudioSystems(const std::vector<std::string>& names, std::string* error) {
    std::vector<const SystemFactory*> chosen;
    for (const std::string& name : names) {
        const auto found = std::find_if(std::begin(kSystems), std::end(kSystems),
                                        [&](const SystemFactory& system) { return name == system.name; });
        if (found == std::end(kSystems)) {
            if (error != nullptr) {
                *error = "unknown sound system \"" + name + "\"; valid choices: " + ValidChoices();
            }
            return false;
        }
        chosen.push_back(&*found);
    }
    // Reached only after all names were found, so a bad name changes nothing. Old listings go too,
    // since their indices belong to the previous choice.
    std::lock_guard lock(TheState().mutex);
    TheState().chosen = std::move(chosen);
    TheState().listed.clear();
    return true;
}

std::vector<WaveDeviceSlot> ListWaveDevices(AudioFlow flow) {
    std::vector<WaveDeviceSlot> devices;
    for (IAudioBackend* system : ChosenSystems()) {
        for (AudioDeviceEntry& entry : system->ListDevices(flow)) {
            devices.push_back({system, std::move(entry)});
        }
    }
    return devices;
}

std::optional<WaveDeviceSlot> DefaultWaveDevice(AudioFlow flow) {
    for (IAudioBackend* system : ChosenSystems()) {
        std::string name = system->DefaultDevice(flow);
        if (!name.empty()) {
            // The description stays empty here, so compare such a slot with listed ones by backend
            // and name.
            return WaveDeviceSlot{system, {std::move(name), {}}};
        }
    }
    return std::nullopt;
}

std::size_t RelistWaveDevices(AudioFlow flow) {
    std::vector<WaveDeviceSlot> devices = ListWaveDevices(flow);
    const std::size_t count = devices.size();
    std::lock_guard lock(TheState().mutex);
    TheState().listed[flow] = std::move(devices);
    return count;
}

std::optional<WaveDeviceSlot> WaveDeviceAt(AudioFlow flow, UINT index) {
    // Tested before the range check, which would reject WAVE_MAPPER as too large an index.
    if (index == WAVE_MAPPER) {
        return DefaultWaveDevice(flow);
    }
    const std::vector<WaveDeviceSlot> devices = LastListing(flow);
    if (index >= devices.size()) {
        return std::nullopt;
    }
    return devices[index];
}

std::optional<UINT> DefaultWaveDeviceIndex(AudioFlow flow) {
    const std::optional<WaveDeviceSlot> device = DefaultWaveDevice(flow);
    const std::vector<WaveDeviceSlot> devices = LastListing(flow);
    for (UINT i = 0; device && i < devices.size(); ++i) {
        if (devices[i].backend == device->backend && devices[i].entry.name == device->entry.name) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace plat
