/*
 * Counts the wait down: from 3, ticks give false, false, true, then false.
 */
#include "ui/shell/frame/DeviceSettle.h"

namespace shell {

bool DeviceSettle::Tick() {
    return m_countdown > 0 && --m_countdown == 0;
}

}  // namespace shell
