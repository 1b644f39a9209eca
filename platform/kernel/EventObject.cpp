/*
 * Changes an event's state and tells, by polling the watched descriptor, whether the event is
 * about to be set.
 */
#include "platform/kernel/EventObject.h"

#include <poll.h>

namespace plat::detail {

void EventObject::Consume() {
    if (!m_manualReset) {
        m_state = false;
    }
}

void EventObject::Set() {
    m_state = true;
    NotifyWaiters();
}

void EventObject::Watch(int descriptor, short events) {
    m_watched = descriptor;
    // Flags add up, so POLLIN and then POLLOUT watches both, on the descriptor given last.
    m_watchedEvents = static_cast<short>(m_watchedEvents | events);
}

void EventObject::EndWatch(short events) {
    m_watchedEvents = static_cast<short>(m_watchedEvents & ~events);
}

bool EventObject::IsAboutToBeSignalled() const {
    if (m_state || m_watched < 0 || m_watchedEvents == 0) {
        return false;
    }
    pollfd watched{m_watched, m_watchedEvents, 0};
    // The zero timeout keeps poll from blocking while the kernel mutex is held.
    return ::poll(&watched, 1, 0) > 0;
}

}  // namespace plat::detail
