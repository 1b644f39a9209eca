#pragma once

#include <memory>

class CProgressNotifier;
class ISoundBufferPlayCallbackDefaultImpl;

namespace MESSAGING {
class CMessageIn;
}

namespace controller {

// The controller's progress notifier of the replay it started last and the forwarder aimed at it, which rides in
// the message's buffer-callback slot. Each replay gets a new pair; the earlier forwarder is cut off first. A
// forwarder keeps the notifier it aims at alive, so that a buffer the speaker's thread still holds never reaches a
// notifier that the next replay has replaced. Used on the UI thread.
class ReplayProgress {
public:
    ReplayProgress();
    ~ReplayProgress();

    // The new forwarder that the message now holds.
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> Attach(MESSAGING::CMessageIn& message);

private:
    std::shared_ptr<CProgressNotifier> m_notifier;
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> m_forwarder;
};

}  // namespace controller
