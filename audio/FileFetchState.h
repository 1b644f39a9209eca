#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/Types.h"

// What a file source shares with its fetch thread: the stop event, the owner's two flags and the fetch period,
// read by the thread every cycle. The thread holds the state by shared pointer, so that a thread still running
// after the source gave up waiting for it, and has been destroyed, never reads freed memory.
struct FileFetchState {
    FileFetchState();
    ~FileFetchState();
    FileFetchState(const FileFetchState&) = delete;
    FileFetchState& operator=(const FileFetchState&) = delete;

    // Auto-reset; ends the thread at its next wait.
    plat::HANDLE stopEvent;
    // While the owner waits for a release that has not come, nothing is pushed and the clock does not run.
    std::atomic<bool> waitForRelease{false};
    std::atomic<bool> released{false};
    // 0 means the default of 200.
    std::atomic<std::uint32_t> periodMs{0};
};
