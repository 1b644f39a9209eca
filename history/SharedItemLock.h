#pragma once

namespace THREAD_MISC {
class CLock;
}

namespace history {

// The item lock of the voice items a store makes (their packets and recipients). One for the process, made at the
// first call and never destroyed: an item may outlive the store that read it (a window still shows it after the
// history manager was replaced at a logon step), and its lock must outlive it.
THREAD_MISC::CLock& SharedItemLock();

}  // namespace history
