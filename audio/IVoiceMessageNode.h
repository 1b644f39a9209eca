#pragma once

#include <memory>

class CAudioChain;

// What the splitter needs of the voice messages it feeds. The messages live in a library above this one and
// implement this next to `CAudioFilter`; the splitter recognises them by it.
class IVoiceMessageNode {
public:
    virtual ~IVoiceMessageNode() = default;
    // Ties the message to the capture chain it belongs to.
    virtual void SetChain(const std::shared_ptr<CAudioChain>& chain) = 0;
    // The outgoing message wants its end reported when the transmission stops.
    virtual bool WantsEndNotification() = 0;
};
