/*
 * Plays sound card mixers from state kept per flow and device name. Open hands out a mixer that
 * holds only its key and an eventfd, and each of its calls looks the shared state up under the
 * owner's mutex. A change signals the eventfds of the mixers open on that device, which the code
 * under test polls and then empties through TakeEvents. Mixers refer to their owner by reference
 * and leave its list when destroyed, so the owner has to outlive them.
 */
#include "tests/support/ScriptedMixer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/kernel/UniqueFd.h"

namespace test {

// One open mixer: its events are the count of an eventfd.
class ScriptedMixer::Mixer : public plat::DeviceMixer {
public:
    Mixer(ScriptedMixer& owner, Key key)
        : m_owner(owner), m_key(std::move(key)), m_events(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    // Closed locks the owner's mutex, so a mixer must not be destroyed by a thread that holds it.
    ~Mixer() override { m_owner.Closed(m_key, this); }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The result tells whether the element exists; the limits are filled in either way.
    bool VolumeRange(long& minimum, long& maximum) override {
        return Read([&](const State& state) {
            minimum = state.elements.minimum;
            maximum = state.elements.maximum;
            return state.elements.hasVolume;
        });
    }
    bool GetVolume(long& value) override {
        return Read([&](const State& state) {
            value = state.elements.volume;
            return state.elements.hasVolume;
        });
    }
    bool SetVolume(long value) override {
        return Change([&](ScriptedMixerElements& elements) {
            // With the default range of 0 to 65535, a request for 70000 stores 65535.
            elements.volume = std::clamp(value, elements.minimum, elements.maximum);
            return elements.hasVolume;
        });
    }
    bool GetBoostRange(plat::MixerBoost& boost) override {
        return Read([&](const State& state) {
            boost = state.elements.boost;
            return state.elements.hasBoost;
        });
    }
    bool GetBoost(double& value) override {
        return Read([&](const State& state) {
            value = state.elements.boostValue;
            return state.elements.hasBoost;
        });
    }
    bool SetBoost(double value) override {
        return Change([&](ScriptedMixerElements& elements) {
            // A switch stores 0 or 1, so 12.5 becomes 1; otherwise the value is held within the
            // element's decibel range.
            elements.boostValue = elements.boost.isSwitch
                                      ? (value != 0 ? 1 : 0)
                                      : std::clamp(value, elements.boost.minimumDb, elements.boost.maximumDb);
            return elements.hasBoost;
        });
    }
    bool GetMute(bool& muted) override {
        std::lock_guard lock(m_owner.m_mutex);
        State& state = m_owner.m_devices[m_key];
        // Counted even when the device has no switch and the call returns false.
        ++state.muteReads;
        muted = state.elements.muted;
        return state.elements.hasSwitch;
    }
    bool SetMute(bool muted) override {
        return Change([&](ScriptedMixerElements& elements) {
            elements.muted = muted;
            return elements.hasSwitch;
        });
    }
    std::vector<std::string> ElementNames() override {
        std::lock_guard lock(m_owner.m_mutex);
        return m_owner.m_devices[m_key].elements.names;
    }
    std::vector<pollfd> PollDescriptors() override { return {{m_events.Get(), POLLIN, 0}}; }
    void TakeEvents() override {
        std::lock_guard lock(m_owner.m_mutex);
        // Reading an eventfd returns its whole count and resets it to zero, so three changes are
        // taken by one call. With nothing pending the non-blocking read fails at once instead of
        // hanging with the lock held.
        std::uint64_t count = 0;
        (void)::read(m_events.Get(), &count, sizeof(count));
    }

    // With the owner's lock held.
    void Signal() {
        // Adds to the eventfd's count, which keeps the descriptor readable until TakeEvents.
        const std::uint64_t one = 1;
        (void)::write(m_events.Get(), &one, sizeof(one));
    }
    bool Pending() const {
        // A zero timeout only looks at the descriptor: it neither waits nor takes the event.
        pollfd ready{m_events.Get(), POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

private:
    template <class Reader>
    bool Read(Reader reader) {
        std::lock_guard lock(m_owner.m_mutex);
        return reader(m_owner.m_devices[m_key]);
    }
    // A write to an element makes an event when it changes a value.
    template <class Changer>
    bool Change(Changer changer) {
        std::lock_guard lock(m_owner.m_mutex);
        State& state = m_owner.m_devices[m_key];
        // The copy lets the comparison below see the stored result, not the request: asking for
        // 70000 when the volume is already clamped at 65535 changes nothing and signals nobody.
        const ScriptedMixerElements before = state.elements;
        if (!changer(state.elements)) {
            return false;
        }
        if (state.elements != before) {
            m_owner.Signal(state);
        }
        return true;
    }

    ScriptedMixer& m_owner;
    const Key m_key;
    plat::UniqueFd m_events;
};

void ScriptedMixer::Add(plat::AudioFlow flow, const std::string& device, const ScriptedMixerElements& elements) {
    std::lock_guard lock(m_mutex);
    // Replaces the elements alone; mixers already open stay registered and the count of mute reads
    // goes on. No event is made.
    m_devices[{flow, device}].elements = elements;
}

void ScriptedMixer::ChangeVolume(plat::AudioFlow flow, const std::string& device, long volume) {
    std::lock_guard lock(m_mutex);
    State& state = m_devices[{flow, device}];
    // Stored as given, without the clamping that a mixer's own SetVolume applies.
    state.elements.volume = volume;
    Signal(state);
}

void ScriptedMixer::ChangeMute(plat::AudioFlow flow, const std::string& device, bool muted) {
    std::lock_guard lock(m_mutex);
    State& state = m_devices[{flow, device}];
    state.elements.muted = muted;
    Signal(state);
}

ScriptedMixerElements ScriptedMixer::Elements(plat::AudioFlow flow, const std::string& device) {
    std::lock_guard lock(m_mutex);
    return m_devices[{flow, device}].elements;
}

std::size_t ScriptedMixer::MuteReads(plat::AudioFlow flow, const std::string& device) {
    std::lock_guard lock(m_mutex);
    return m_devices[{flow, device}].muteReads;
}

bool ScriptedMixer::EventsTaken(plat::AudioFlow flow, const std::string& device) {
    std::lock_guard lock(m_mutex);
    const std::vector<Mixer*>& open = m_devices[{flow, device}].open;
    // Also true when no mixer is open on the device.
    return std::none_of(open.begin(), open.end(), [](const Mixer* mixer) { return mixer->Pending(); });
}

std::unique_ptr<plat::DeviceMixer> ScriptedMixer::Open(plat::AudioFlow flow, const std::string& device) {
    std::lock_guard lock(m_mutex);
    // Looked up with find, because operator[] would create the missing device and the open would
    // then succeed.
    const auto found = m_devices.find({flow, device});
    if (found == m_devices.end()) {
        return nullptr;
    }
    auto mixer = std::make_unique<Mixer>(*this, found->first);
    // A plain pointer that does not own the mixer; the mixer's destructor removes it through
    // Closed before it can dangle.
    found->second.open.push_back(mixer.get());
    return mixer;
}

void ScriptedMixer::Signal(State& state) {
    for (Mixer* mixer : state.open) {
        mixer->Signal();
    }
}

void ScriptedMixer::Closed(const Key& key, Mixer* mixer) {
    std::lock_guard lock(m_mutex);
    std::erase(m_devices[key].open, mixer);
}

ScopedMixer::ScopedMixer() : m_mixers(std::make_shared<ScriptedMixer>()) {
    plat::SetMixerBackend(m_mixers);
}

ScopedMixer::~ScopedMixer() {
    plat::SetMixerBackend(nullptr);
}

}  // namespace test
