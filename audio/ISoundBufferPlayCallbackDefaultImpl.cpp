/*
 * Passes OnPlayed on to a target, borrowed or shared, while the flag is set.
 */
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"

#include <utility>

ISoundBufferPlayCallbackDefaultImpl::ISoundBufferPlayCallbackDefaultImpl(ISoundBufferPlayCallback* target, bool enabled)
    : m_target(target), m_enabled(enabled) {}

// m_kept is declared before m_target and so is initialised first; the raw pointer must come from
// it, as the parameter has been moved from.
ISoundBufferPlayCallbackDefaultImpl::ISoundBufferPlayCallbackDefaultImpl(
    std::shared_ptr<ISoundBufferPlayCallback> target, bool enabled)
    : m_kept(std::move(target)), m_target(m_kept.get()), m_enabled(enabled) {}

void ISoundBufferPlayCallbackDefaultImpl::OnPlayed() {
    if (m_enabled && m_target) {
        m_target->OnPlayed();
    }
}
