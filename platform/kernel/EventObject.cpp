#include "platform/kernel/EventObject.h"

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

}  // namespace plat::detail
