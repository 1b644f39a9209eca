#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

namespace plat {

// A jack of a sound card changed: something was plugged into it (a headphone, a microphone, an HDMI sink) or pulled
// out of it.
struct JackChange {
    std::string name;  // the driver's, "Headphone Jack"
    bool plugged = false;

    bool operator==(const JackChange&) const = default;
};

// The jacks of one sound card as its driver reports them. Used by one thread at a time.
class CardJacks {
public:
    virtual ~CardJacks() = default;

    // The card's name to show ("HDA Intel PCH"); may be empty.
    virtual std::string CardName() = 0;
    // The descriptors that become ready when a jack may have changed, and that report an error once the card is gone.
    virtual std::vector<pollfd> PollDescriptors() = 0;
    // After the descriptors were ready: the jacks whose state differs from the one last read, in the order the
    // driver told of them.
    virtual std::vector<JackChange> TakeChanges() = 0;
};

// Where the jacks come from: the sound cards' (ALSA), or a test's. Open gives null for a card that cannot be opened
// or has no jack.
class JackBackend {
public:
    virtual ~JackBackend() = default;
    virtual std::unique_ptr<CardJacks> Open(unsigned card) = 0;
};

// Null restores the sound cards' jacks.
void SetJackBackend(std::shared_ptr<JackBackend> backend);
// The jacks of the card numbered `card`, the number of its control node "controlC<card>".
std::unique_ptr<CardJacks> OpenCardJacks(unsigned card);

}  // namespace plat
