/*
 * Controls the volume, mute and microphone boost of one device through ALSA's simple mixer
 * elements. OpenAlsaMixer turns the PCM name into its card's control name, loads the mixer and
 * builds an AlsaMixer, which picks its elements once, by name and direction. The later calls work
 * on those elements under the object's own mutex, and report false when the element or ability
 * they need is absent. To see changes made elsewhere, the caller polls the descriptors and calls
 * TakeEvents.
 */
#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AlsaDevices.h"

namespace plat {
namespace {

// Leaves the identifier's index at 0, so of several elements with one name the first is found;
// null when there is none.
snd_mixer_elem_t* FindElement(snd_mixer_t* mixer, const char* name) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, name);
    return snd_mixer_find_selem(mixer, id);
}

// The microphone boost: an element named for a boost that is no bass boost.
snd_mixer_elem_t* FindBoost(snd_mixer_t* mixer) {
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(mixer); element != nullptr;
         element = snd_mixer_elem_next(element)) {
        const std::string_view name = snd_mixer_selem_get_name(element);
        // Case matters and the first match wins: "Mic Boost" is taken, "Bass Boost" is passed
        // over.
        if (name.find("Boost") != std::string_view::npos && name.find("Bass") == std::string_view::npos) {
            return element;
        }
    }
    return nullptr;
}

class AlsaMixer final : public DeviceMixer {
public:
    // Takes over `mixer`. For playback, "PCM" stands in on cards whose "Master" is missing or has
    // no playback volume. For capture, the boost is kept whatever its abilities, so the boost
    // methods test for a volume or a switch themselves.
    AlsaMixer(snd_mixer_t* mixer, AudioFlow flow) : m_mixer(mixer), m_capture(flow == AudioFlow::Capture) {
        if (m_capture) {
            m_volume = Usable(FindElement(mixer, "Capture"));
            m_boost = FindBoost(mixer);
        } else {
            m_volume = Usable(FindElement(mixer, "Master"));
            m_volume = m_volume != nullptr ? m_volume : Usable(FindElement(mixer, "PCM"));
        }
    }
    // Closing the mixer also frees its elements, so m_volume and m_boost end here too.
    ~AlsaMixer() override { snd_mixer_close(m_mixer); }
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    // One of the two is enough: a capture device with only a boost is still worth keeping.
    bool IsUseful() const { return m_volume != nullptr || m_boost != nullptr; }

    // The range is in the driver's raw steps, the same units GetVolume and SetVolume use, not in
    // dB or percent.
    bool VolumeRange(long& minimum, long& maximum) override {
        std::lock_guard lock(m_mutex);
        return m_volume != nullptr &&
               (m_capture ? snd_mixer_selem_get_capture_volume_range(m_volume, &minimum, &maximum)
                          : snd_mixer_selem_get_playback_volume_range(m_volume, &minimum, &maximum)) == 0;
    }

    // Gives the loudest channel: left 40 and right 55 read as 55. Channels that cannot be read are
    // skipped, and the result is false with `value` 0 when none could be.
    bool GetVolume(long& value) override {
        std::lock_guard lock(m_mutex);
        if (m_volume == nullptr) {
            return false;
        }
        bool read = false;
        value = 0;
        ForEachChannel(m_volume, [&](snd_mixer_selem_channel_id_t channel) {
            long channelValue = 0;
            if ((m_capture ? snd_mixer_selem_get_capture_volume(m_volume, channel, &channelValue)
                           : snd_mixer_selem_get_playback_volume(m_volume, channel, &channelValue)) == 0) {
                // The first reading is taken as it is, since raw volumes may be negative and the
                // starting 0 would then win.
                value = read ? std::max(value, channelValue) : channelValue;
                read = true;
            }
        });
        return read;
    }

    // Gives all channels the same level, so a difference between left and right is lost.
    bool SetVolume(long value) override {
        std::lock_guard lock(m_mutex);
        return m_volume != nullptr && (m_capture ? snd_mixer_selem_set_capture_volume_all(m_volume, value)
                                                 : snd_mixer_selem_set_playback_volume_all(m_volume, value)) == 0;
    }

    bool GetBoostRange(MixerBoost& boost) override {
        std::lock_guard lock(m_mutex);
        if (m_boost == nullptr) {
            return false;
        }
        boost = MixerBoost{};
        long minimum = 0;
        long maximum = 0;
        long minimumDb = 0;
        long maximumDb = 0;
        if (snd_mixer_selem_has_capture_volume(m_boost) == 0 ||
            snd_mixer_selem_get_capture_volume_range(m_boost, &minimum, &maximum) != 0 ||
            snd_mixer_selem_get_capture_dB_range(m_boost, &minimumDb, &maximumDb) != 0) {
            // Without a usable dB range the element still counts as a boost if it has a capture
            // switch; `boost` then keeps the defaults of MixerBoost.
            return snd_mixer_selem_has_capture_switch(m_boost) != 0;
        }
        // ALSA counts in hundredths of a dB; the steps are the raw values between the ends.
        boost.isSwitch = false;
        boost.minimumDb = minimumDb / 100.0;
        boost.maximumDb = maximumDb / 100.0;
        // Raw values 0 to 3 over 0 to 30 dB give steps of 10 dB. Equal ends give 0 rather than a
        // division by zero.
        boost.steppingDb = maximum > minimum ? (boost.maximumDb - boost.minimumDb) / (maximum - minimum) : 0;
        return true;
    }

    bool GetBoost(double& value) override {
        std::lock_guard lock(m_mutex);
        if (m_boost == nullptr) {
            return false;
        }
        long level = 0;
        // An element with a volume reports dB, so 2000 hundredths read as 20.0. One with only a
        // switch reports 1 or 0. The front left channel stands for all of them in both cases.
        if (snd_mixer_selem_has_capture_volume(m_boost) != 0) {
            const bool read = snd_mixer_selem_get_capture_dB(m_boost, SND_MIXER_SCHN_FRONT_LEFT, &level) == 0;
            value = level / 100.0;
            return read;
        }
        int on = 0;
        const bool read = snd_mixer_selem_get_capture_switch(m_boost, SND_MIXER_SCHN_FRONT_LEFT, &on) == 0;
        value = on != 0 ? 1 : 0;
        return read;
    }

    bool SetBoost(double value) override {
        std::lock_guard lock(m_mutex);
        if (m_boost == nullptr) {
            return false;
        }
        if (snd_mixer_selem_has_capture_volume(m_boost) != 0) {
            // Back from dB to ALSA's hundredths: 20.0 becomes 2000, set on all channels.
            return snd_mixer_selem_set_capture_dB_all(m_boost, static_cast<long>(value * 100), 0) == 0;
        }
        // For a switch, anything but 0 turns the boost on.
        return snd_mixer_selem_set_capture_switch_all(m_boost, value != 0 ? 1 : 0) == 0;
    }

    bool GetMute(bool& muted) override {
        std::lock_guard lock(m_mutex);
        if (m_volume == nullptr || snd_mixer_selem_has_playback_switch(m_volume) == 0) {
            return false;
        }
        muted = true;
        ForEachChannel(m_volume, [&](snd_mixer_selem_channel_id_t channel) {
            int on = 0;
            // Muted means that no channel sounds: one channel still switched on is enough to clear
            // it. A channel whose switch cannot be read counts as on, so mute is not reported on a
            // guess.
            if (snd_mixer_selem_get_playback_switch(m_volume, channel, &on) != 0 || on != 0) {
                muted = false;
            }
        });
        return true;
    }

    bool SetMute(bool muted) override {
        std::lock_guard lock(m_mutex);
        // ALSA's switch is on while sound passes, the opposite of `muted`, hence the swapped
        // values.
        return m_volume != nullptr && snd_mixer_selem_has_playback_switch(m_volume) != 0 &&
               snd_mixer_selem_set_playback_switch_all(m_volume, muted ? 0 : 1) == 0;
    }

    std::vector<std::string> ElementNames() override {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> names;
        for (snd_mixer_elem_t* element = snd_mixer_first_elem(m_mixer); element != nullptr;
             element = snd_mixer_elem_next(element)) {
            // Copied into strings, because the name belongs to the mixer element.
            names.emplace_back(snd_mixer_selem_get_name(element));
        }
        return names;
    }

    std::vector<pollfd> PollDescriptors() override {
        std::lock_guard lock(m_mutex);
        const int count = snd_mixer_poll_descriptors_count(m_mixer);
        std::vector<pollfd> descriptors(static_cast<std::size_t>(std::max(count, 0)));
        const int filled = snd_mixer_poll_descriptors(m_mixer, descriptors.data(), static_cast<unsigned>(count));
        // Only the entries libasound filled in are kept; an error leaves none.
        descriptors.resize(static_cast<std::size_t>(std::max(filled, 0)));
        return descriptors;
    }

    void TakeEvents() override {
        std::lock_guard lock(m_mutex);
        // Reading values does not ask the driver again: libasound keeps them in memory and renews
        // them here. This also takes the pending events off the descriptors, which would otherwise
        // stay readable and make each poll return at once.
        snd_mixer_handle_events(m_mixer);
    }

private:
    // An element with a volume of the mixer's direction.
    snd_mixer_elem_t* Usable(snd_mixer_elem_t* element) const {
        // Called from the constructor's body, so it relies on m_capture being set already in the
        // initialiser list.
        return element != nullptr && (m_capture ? snd_mixer_selem_has_capture_volume(element)
                                                : snd_mixer_selem_has_playback_volume(element)) != 0
                   ? element
                   : nullptr;
    }

    // Calls `visit` for the channels the element has in the mixer's direction. The caller must
    // hold m_mutex, as this does not lock it.
    template <class Visit>
    void ForEachChannel(snd_mixer_elem_t* element, Visit visit) const {
        // The bound is included, as SND_MIXER_SCHN_LAST is itself a channel number.
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
            if ((m_capture ? snd_mixer_selem_has_capture_channel(element, id)
                           : snd_mixer_selem_has_playback_channel(element, id)) != 0) {
                visit(id);
            }
        }
    }

    // Serialises the calls on this mixer, so one thread may handle events while another reads or
    // sets values. AlsaMutex is held only while the mixer is opened.
    std::mutex m_mutex;
    snd_mixer_t* const m_mixer;
    const bool m_capture;
    // Both point into m_mixer and are not freed separately; null means the device has no such
    // element.
    snd_mixer_elem_t* m_volume = nullptr;
    snd_mixer_elem_t* m_boost = nullptr;
};

}  // namespace

// Keeps only the card part, as a mixer belongs to the card and not to one of its PCMs:
// "plughw:CARD=PCH,DEV=0" gives "hw:CARD=PCH". A name without a card, such as "default", is used
// unchanged.
std::string AlsaControlName(const std::string& device) {
    constexpr std::string_view kCard = "CARD=";
    const std::size_t at = device.find(kCard);
    if (at == std::string::npos) {
        return device;
    }
    const std::size_t begin = at + kCard.size();
    // Without a comma, find gives npos, and the huge length makes substr take all that is left:
    // "front:CARD=PCH" also gives "hw:CARD=PCH".
    return "hw:CARD=" + device.substr(begin, device.find(',', begin) - begin);
}

std::unique_ptr<DeviceMixer> OpenAlsaMixer(AudioFlow flow, const std::string& device) {
    // Names with the reserved prefix belong to other backends and have no ALSA mixer.
    if (device.empty() || device.starts_with(kReservedPrefix)) {
        return nullptr;
    }
    std::lock_guard lock(AlsaMutex());
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) {
        return nullptr;
    }
    // The order is fixed: a card is attached, the simple element class is registered, and only
    // then does loading create the elements the constructor looks up.
    if (snd_mixer_attach(mixer, AlsaControlName(device).c_str()) < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
        // Nothing owns the mixer yet, so it is closed by hand; from the construction of AlsaMixer
        // on, the destructor does it.
        snd_mixer_close(mixer);
        return nullptr;
    }
    auto opened = std::make_unique<AlsaMixer>(mixer, flow);
    if (!opened->IsUseful()) {
        return nullptr;
    }
    return opened;
}

}  // namespace plat
