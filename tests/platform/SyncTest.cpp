/*
 * Checks events, waits, sleeping and threads of the kernel layer, including their return codes and
 * last errors. Where a timeout matters, a virtual clock replaces real time: a helper thread
 * blocks, the test waits until the clock counts it as a sleeper, and only then signals or
 * advances. Skipping that middle step would let the signal or the advance come before the wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// CreateEvent takes the manual-reset flag first and the initial state second. Both events start
// signalled, and a wait of 0 polls, so the second poll shows whether the first used up the signal.
TEST(Events, AutoResetReleasesOneWaitManualResetStaysSignalled) {
    HANDLE autoEvent = CreateEvent(false, true);
    HANDLE manualEvent = CreateEvent(true, true);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    ResetEvent(manualEvent);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
}

TEST(Events, WaitOnTwoEventsReturnsTheIndexOfTheSignalledOne) {
    ScopedVirtualClock clock;
    HANDLE events[2] = {CreateEvent(false, false), CreateEvent(false, false)};
    // A value that no wait returns, so that an unfinished wait can be told from a finished one.
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForMultipleObjects(2, events, false, 5000); });
    ASSERT_TRUE(clock->WaitForSleepers(1));
    SetEvent(events[1]);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
    // The auto-reset event was consumed by the wait.
    EXPECT_EQ(WaitForMultipleObjects(2, events, false, 0), WAIT_TIMEOUT);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// With the wait-all flag, one signalled event of two is not enough; the poll succeeds once the
// second is set too.
TEST(Events, WaitAllNeedsEveryObject) {
    HANDLE events[2] = {CreateEvent(true, true), CreateEvent(true, false)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, true, 0), WAIT_TIMEOUT);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, true, 0), WAIT_OBJECT_0);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST(Events, TimedWaitEndsOnVirtualTimeAndNotBefore) {
    ScopedVirtualClock clock;
    HANDLE event = CreateEvent(false, false);
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(event, 30000); });
    ASSERT_TRUE(clock->WaitForSleepers(1));
    clock->Advance(29999);
    // The waiter must still be blocked one millisecond before its deadline. Checking this first
    // gives a thread that woke too early no chance to pass unnoticed.
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_EQ(result, 0xDEADu);
    clock->Advance(1);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    CloseHandle(event);
}

// No handle is created after the close, so the old value cannot have been given out again. A wait
// on zero objects fails in the same way.
TEST(Events, StaleAndClosedHandlesFail) {
    HANDLE event = CreateEvent(true, true);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, false, 0), WAIT_FAILED);
}

TEST(Sleep, RunsOnTheVirtualClock) {
    ScopedVirtualClock clock;
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        // Six hours are 21600000 ms, which pass at once because only Advance moves the clock.
        Sleep(6 * 3600 * 1000);
        woke = true;
    });
    ASSERT_TRUE(clock->WaitForSleepers(1));
    clock->Advance(6 * 3600 * 1000 - 1);
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_FALSE(woke);
    clock->Advance(1);
    sleeper.join();
    EXPECT_TRUE(woke);
}

// The thread's argument carries a number in the pointer itself, and nothing is dereferenced: 42
// goes in and comes out as the exit code.
DWORD ReturnArgument(void* argument) {
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(argument));
}

TEST(Threads, SuspendedThreadRunsAfterResumeAndSignalsItsEnd) {
    DWORD id = 0;
    HANDLE thread = CreateThread(ReturnArgument, reinterpret_cast<void*>(42), CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    // ResumeThread returns the suspend count from before the call, so 1 means that this call set
    // the thread running.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
}

TEST(Threads, EveryThreadHasItsOwnIdAndLastError) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD otherId = 0;
    // Starts at 1 so that the 0 expected below must have been read in the other thread, where this
    // thread's error is not visible.
    DWORD otherError = 1;
    std::thread([&] {
        otherId = GetCurrentThreadId();
        otherError = GetLastError();
    }).join();
    EXPECT_NE(otherId, GetCurrentThreadId());
    EXPECT_EQ(otherError, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
