#pragma once

#include <memory>

#include "audio/CAudioFilter.h"
#include "audio/ISoundBufferPlayCallback.h"

namespace MESSAGING {

// Rides on the last packet of a message: once it has played, the decoder stops and the end notifier hears of it.
// Called on the speaker's thread.
class CMessageInEndCb : public ISoundBufferPlayCallback {
public:
    CMessageInEndCb(std::shared_ptr<CAudioFilter> decoder, std::shared_ptr<ISoundBufferPlayCallback> endNotify);

    void OnPlayed() override;

private:
    std::shared_ptr<CAudioFilter> m_decoder;
    std::shared_ptr<ISoundBufferPlayCallback> m_endNotify;
};

}  // namespace MESSAGING
