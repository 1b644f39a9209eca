/*
 * Follows the plugged state of a sound card's jacks through its ALSA control device. OpenAlsaJacks
 * opens the device, and Start subscribes to events and records the jacks with their first state.
 * After that the caller polls the descriptors and calls TakeChanges, which reads pending events,
 * compares each named jack with its recorded state and returns the differences. The set of jacks
 * is fixed by Start; later events only update the states in it.
 */
#include "platform/audio/AlsaJacks.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/audio/AlsaDevices.h"

namespace plat {
namespace {

// The leading space makes the suffix match a whole word: "Headphone Jack" ends so, "HeadphoneJack"
// does not.
constexpr std::string_view kJackSuffix = " Jack";

struct Jack {
    std::string name;
    bool plugged = false;
};

// Numbered by the control's numid, which the value events name.
using Jacks = std::map<unsigned, Jack>;

bool ReadPlugged(snd_ctl_t* control, unsigned numid, bool& plugged) {
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_numid(value, numid);
    // On failure `plugged` keeps the caller's value, so callers must test the result first.
    if (snd_ctl_elem_read(control, value) < 0) {
        return false;
    }
    plugged = snd_ctl_elem_value_get_boolean(value, 0) != 0;
    return true;
}

bool IsBooleanJack(snd_ctl_t* control, const snd_ctl_elem_list_t* list, unsigned index) {
    const std::string_view name = snd_ctl_elem_list_get_name(list, index);
    if (snd_ctl_elem_list_get_interface(list, index) != SND_CTL_ELEM_IFACE_CARD || !name.ends_with(kJackSuffix)) {
        return false;
    }
    // The list holds only identifiers, so the value type has to be asked for separately, by numid.
    snd_ctl_elem_info_t* info = nullptr;
    snd_ctl_elem_info_alloca(&info);
    snd_ctl_elem_info_set_numid(info, snd_ctl_elem_list_get_numid(list, index));
    return snd_ctl_elem_info(control, info) == 0 && snd_ctl_elem_info_get_type(info) == SND_CTL_ELEM_TYPE_BOOLEAN;
}

Jacks ReadJacks(snd_ctl_t* control) {
    Jacks jacks;
    snd_ctl_elem_list_t* list = nullptr;
    snd_ctl_elem_list_alloca(&list);
    // Two passes: the first, on a list without space, only learns the count; space is then
    // allocated and the second call below fills in the identifiers.
    if (snd_ctl_elem_list(control, list) < 0 ||
        snd_ctl_elem_list_alloc_space(list, snd_ctl_elem_list_get_count(list)) < 0) {
        return jacks;
    }
    if (snd_ctl_elem_list(control, list) == 0) {
        for (unsigned index = 0; index < snd_ctl_elem_list_get_used(list); ++index) {
            Jack jack{snd_ctl_elem_list_get_name(list, index)};
            const unsigned numid = snd_ctl_elem_list_get_numid(list, index);
            // A jack whose state cannot be read is left out for good, as there would be nothing to
            // compare later events with.
            if (IsBooleanJack(control, list, index) && ReadPlugged(control, numid, jack.plugged)) {
                jacks.emplace(numid, std::move(jack));
            }
        }
    }
    // Frees the identifiers only; the list itself is on the stack.
    snd_ctl_elem_list_free_space(list);
    return jacks;
}

class AlsaJacks final : public CardJacks {
public:
    // Takes over `control`, which the destructor closes. Copying is deleted because two owners
    // would close it twice.
    explicit AlsaJacks(snd_ctl_t* control) : m_control(control) {}
    ~AlsaJacks() override { snd_ctl_close(m_control); }
    AlsaJacks(const AlsaJacks&) = delete;
    AlsaJacks& operator=(const AlsaJacks&) = delete;

    // Subscribed before the first read, so that no change between the two is missed.
    bool Start() {
        // Without a subscription no change would ever be reported, so that case is treated like a
        // card without jacks.
        m_jacks = snd_ctl_subscribe_events(m_control, 1) == 0 ? ReadJacks(m_control) : Jacks{};
        return !m_jacks.empty();
    }

    std::string CardName() override {
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_alloca(&info);
        return snd_ctl_card_info(m_control, info) == 0 ? snd_ctl_card_info_get_name(info) : "";
    }

    std::vector<pollfd> PollDescriptors() override {
        const int count = snd_ctl_poll_descriptors_count(m_control);
        std::vector<pollfd> descriptors(static_cast<std::size_t>(std::max(count, 0)));
        const int filled = snd_ctl_poll_descriptors(m_control, descriptors.data(), static_cast<unsigned>(count));
        // Shrinks to the number really filled in; an error gives an empty vector.
        descriptors.resize(static_cast<std::size_t>(std::max(filled, 0)));
        return descriptors;
    }

    std::vector<JackChange> TakeChanges() override {
        std::vector<JackChange> changes;
        snd_ctl_event_t* event = nullptr;
        snd_ctl_event_alloca(&event);
        // Reads until the queue is empty. The device was opened non-blocking, so the last read
        // returns an error instead of waiting.
        while (snd_ctl_read(m_control, event) > 0) {
            if (snd_ctl_event_get_type(event) != SND_CTL_EVENT_ELEM) {
                continue;
            }
            const unsigned mask = snd_ctl_event_elem_get_mask(event);
            const auto jack = m_jacks.find(snd_ctl_event_elem_get_numid(event));
            bool plugged = false;
            // The remove mask has all bits set and would pass the value test too, so it is ruled
            // out first. The event carries no value, so the present state is read. A jack pulled
            // and put back before this call therefore gives no change, and several events for one
            // change report it once.
            if (mask != SND_CTL_EVENT_MASK_REMOVE && (mask & SND_CTL_EVENT_MASK_VALUE) != 0 && jack != m_jacks.end() &&
                ReadPlugged(m_control, jack->first, plugged) && plugged != jack->second.plugged) {
                jack->second.plugged = plugged;
                changes.push_back({jack->second.name, plugged});
            }
        }
        return changes;
    }

private:
    snd_ctl_t* const m_control;
    Jacks m_jacks;
};

}  // namespace

std::unique_ptr<CardJacks> OpenAlsaJacks(unsigned card) {
    snd_ctl_t* control = nullptr;
    {
        std::lock_guard lock(AlsaMutex());
        // Card 1 is opened as "hw:1". AlsaMutex covers only the opening; the reads that follow use
        // this handle alone.
        if (snd_ctl_open(&control, ("hw:" + std::to_string(card)).c_str(), SND_CTL_NONBLOCK) < 0) {
            return nullptr;
        }
    }
    auto jacks = std::make_unique<AlsaJacks>(control);
    // When Start fails, destroying `jacks` closes the control device.
    return jacks->Start() ? std::move(jacks) : nullptr;
}

}  // namespace plat
