/*
 * Counts ticks and spaces the due ones along the Fibonacci numbers.
 */
#include "ui/dialogs/storage/RetrySchedule.h"

namespace dialogs {

bool RetrySchedule::Tick() {
    ++m_ticks;
    if (m_ticks < m_next) {
        return false;
    }
    // Due at tick 3 with step 2: next is 5, and the step becomes 3.
    m_next = m_ticks + m_step;
    m_step = m_ticks;
    return true;
}

}  // namespace dialogs
