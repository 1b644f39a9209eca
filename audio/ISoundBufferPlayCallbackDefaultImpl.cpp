#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"

ISoundBufferPlayCallbackDefaultImpl::ISoundBufferPlayCallbackDefaultImpl(ISoundBufferPlayCallback* target, bool enabled)
    : m_target(target), m_enabled(enabled) {}

void ISoundBufferPlayCallbackDefaultImpl::OnPlayed() {
    if (m_enabled && m_target) {
        m_target->OnPlayed();
    }
}
