/*
 * Counts up hot key ids from 1, atomically, for callers on different threads.
 */
#include <atomic>

#include "audio/CHotKeyManager.h"

namespace audio {

int NextHotKeyId() {
    static std::atomic<int> counter{0};
    return ++counter;
}

}  // namespace audio
