#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/DeviceMixer.h"

namespace test {

// The mixer elements of one scripted device. Volume and boost values are the element's own; every channel holds the
// same value.
struct ScriptedMixerElements {
    bool hasVolume = true;
    long minimum = 0;
    long maximum = 65535;
    long volume = 0;
    bool hasBoost = false;
    plat::MixerBoost boost;
    double boostValue = 0;
    bool hasSwitch = true;
    bool muted = false;
    // The names of the device's mixer elements.
    std::vector<std::string> names;

    bool operator==(const ScriptedMixerElements&) const = default;
};

// Device mixers a test scripts (installed as the layer's mixers by ScopedMixer), by flow and device name. Every
// mixer opened on a device shares its elements; every change, by a mixer or by the test playing another program,
// makes each open mixer of the device ready with one event, as a sound card's control device does; writing the
// value an element holds makes none.
class ScriptedMixer : public plat::MixerBackend {
public:
    void Add(plat::AudioFlow flow, const std::string& device, const ScriptedMixerElements& elements = {});
    // Another program changes the volume or the mute.
    void ChangeVolume(plat::AudioFlow flow, const std::string& device, long volume);
    void ChangeMute(plat::AudioFlow flow, const std::string& device, bool muted);

    ScriptedMixerElements Elements(plat::AudioFlow flow, const std::string& device);
    // Reads of the mute switch over all mixers of the device.
    std::size_t MuteReads(plat::AudioFlow flow, const std::string& device);
    // Whether every open mixer of the device has taken its events.
    bool EventsTaken(plat::AudioFlow flow, const std::string& device);

    std::unique_ptr<plat::DeviceMixer> Open(plat::AudioFlow flow, const std::string& device) override;

private:
    class Mixer;
    using Key = std::pair<plat::AudioFlow, std::string>;
    struct State {
        ScriptedMixerElements elements;
        std::size_t muteReads = 0;
        std::vector<Mixer*> open;
    };

    // With the lock held.
    void Signal(State& state);
    void Closed(const Key& key, Mixer* mixer);

    std::mutex m_mutex;
    std::map<Key, State> m_devices;
};

// Scripted mixers in place of the sound cards' for the lifetime of a scope.
class ScopedMixer {
public:
    ScopedMixer();
    ~ScopedMixer();
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;

    ScriptedMixer* operator->() const { return m_mixers.get(); }

private:
    std::shared_ptr<ScriptedMixer> m_mixers;
};

}  // namespace test
