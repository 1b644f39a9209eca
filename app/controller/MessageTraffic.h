#pragma once

#include <memory>

#include "audio/IMessageTraffic.h"

namespace MESSAGING {
class CMessageManager;
}

namespace controller {

// The voice message manager as the audio parts ask it, handed to voice activation. Called on the capture thread;
// the manager locks itself.
class MessageTraffic : public IMessageTraffic {
public:
    explicit MessageTraffic(std::weak_ptr<MESSAGING::CMessageManager> messages);

    bool StopAllMessagesOut() override;
    bool IsQuiet() override;
    bool HasPlaying() override;
    bool HasOutgoing() override;

private:
    const std::weak_ptr<MESSAGING::CMessageManager> m_messages;
};

}  // namespace controller
