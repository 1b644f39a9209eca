/*
 * Hands a network job's result code to a handler on the UI thread. MakeConsequence wraps the relay
 * for the job, whose completion calls Post. Both it and Post use shared_from_this, so the relay
 * must be owned by a shared pointer.
 */
#include "ui/kit/thread/ResultRelay.h"

#include <utility>

#include "net/IConsequence.h"
#include "ui/kit/thread/UiThread.h"

namespace kit {
namespace {

class RelayConsequence : public IConsequence {
public:
    explicit RelayConsequence(std::shared_ptr<ResultRelay> relay) : m_relay(std::move(relay)) {}

    void Invoke(const std::shared_ptr<CNetworkJob>&, int code) override { m_relay->Post(code); }

private:
    const std::shared_ptr<ResultRelay> m_relay;
};

}  // namespace

ResultRelay::ResultRelay(UiThread& dispatcher, plat::HWND window, Handler handler)
    : m_dispatcher(&dispatcher), m_window(window), m_handler(std::move(handler)) {}

void ResultRelay::Post(int code) {
    // Held across PostFor, so Close cannot return while the dispatcher is still in use here.
    const std::lock_guard lock(m_mutex);
    if (m_dispatcher) {
        m_dispatcher->PostFor(m_window, [self = shared_from_this(), code] { self->m_handler(code); });
    }
}

std::unique_ptr<IConsequence> ResultRelay::MakeConsequence() {
    return std::make_unique<RelayConsequence>(shared_from_this());
}

void ResultRelay::Close() {
    const std::lock_guard lock(m_mutex);
    m_dispatcher = nullptr;
}

}  // namespace kit
