#pragma once

namespace dialogs {

// When the database failure dialog checks a locked database again: it is told every second, and the checks fall
// at the seconds 1, 2, 3, 5, 8, 13, 21, ... after opening, each wait as long as the two before it, so that a lock
// held for long costs few checks.
class RetrySchedule {
public:
    // One second more; true when a check falls due now.
    bool Tick();

private:
    int m_ticks = 0;
    int m_step = 1;
    int m_next = 1;
};

}  // namespace dialogs
