#pragma once

#include <memory>

#include "audio/CAudioFilterDefaultImpl.h"

namespace MESSAGING {
class CMessageManager;
}

namespace controller {

// The controller's face in a capture chain, its last filter: every encoded packet goes to the message manager, which
// feeds it to each outgoing message of the transmission. Called on the capture thread.
class CaptureEnd : public CAudioFilterDefaultImpl {
public:
    explicit CaptureEnd(std::weak_ptr<MESSAGING::CMessageManager> messages);

    void ProcessBuffer(AudioBufferDesc buffer) override;

private:
    const std::weak_ptr<MESSAGING::CMessageManager> m_messages;
};

}  // namespace controller
