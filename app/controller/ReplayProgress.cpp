/*
 * Gives each replayed message a fresh notifier and a forwarder to it, and keeps both until the
 * next Attach.
 */
#include "app/controller/ReplayProgress.h"

#include "audio/CProgressNotifier.h"
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "messaging/CMessageIn.h"

namespace controller {

ReplayProgress::ReplayProgress() = default;
ReplayProgress::~ReplayProgress() = default;

std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> ReplayProgress::Attach(MESSAGING::CMessageIn& message) {
    // Null before the first replay, when there is nothing to cut off.
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    m_notifier = std::make_shared<CProgressNotifier>();
    m_forwarder = std::make_shared<ISoundBufferPlayCallbackDefaultImpl>(m_notifier, true);
    message.SetBufferCallback(m_forwarder);
    return m_forwarder;
}

}  // namespace controller
