#include "app/controller/ReplayProgress.h"

#include "audio/CProgressNotifier.h"
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "messaging/CMessageIn.h"

namespace controller {
namespace {

class Forwarder : public ISoundBufferPlayCallbackDefaultImpl {
public:
    explicit Forwarder(std::shared_ptr<CProgressNotifier> notifier)
        : ISoundBufferPlayCallbackDefaultImpl(notifier.get(), true), m_notifier(std::move(notifier)) {}

private:
    const std::shared_ptr<CProgressNotifier> m_notifier;
};

}  // namespace

ReplayProgress::ReplayProgress() = default;
ReplayProgress::~ReplayProgress() = default;

std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> ReplayProgress::Attach(MESSAGING::CMessageIn& message) {
    if (m_forwarder) {
        m_forwarder->SetEnabled(false);
    }
    m_notifier = std::make_shared<CProgressNotifier>();
    m_forwarder = std::make_shared<Forwarder>(m_notifier);
    message.SetBufferCallback(m_forwarder);
    return m_forwarder;
}

}  // namespace controller
