/*
 * Exercises messages sent and posted between threads, tasks run on a window's thread, timers, and
 * waits on handles together with the queue. A window's messages are handled by the thread that
 * created it, so most cross-thread tests start a WindowThread and steer its handler with events
 * and atomics. Tests about time install a virtual clock first and advance it themselves, so their
 * timers and time-outs do not depend on real delays. Handlers are passed by pointer and must
 * outlive their windows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ThreadQueues.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kBlock = WM_USER + 2;
constexpr UINT kEarlyReply = WM_USER + 3;
constexpr UINT kCallBack = WM_USER + 4;

// A thread that owns one window and runs its message loop until WM_QUIT.
class WindowThread {
public:
    // Returns only once the window exists. The plain members m_hwnd and m_threadId are written
    // before the atomic m_ready, so a caller that has seen m_ready set may read them. The thread
    // is started in the body, after all members have been initialised, because it uses those
    // declared below m_thread.
    explicit WindowThread(test::Handler handler) : m_handler(std::move(handler)) {
        m_thread = std::thread([this] {
            m_hwnd = test::CreateTestWindow(&m_handler);
            m_threadId = GetCurrentThreadId();
            m_ready = true;
            MSG msg;
            // GetMessage returns 0 for WM_QUIT and a negative value for an error, and both end the
            // loop.
            while (GetMessage(&msg, nullptr, 0, 0) > 0) {
                DispatchMessage(&msg);
            }
            // Runs here because a window has to be destroyed by the thread that created it.
            DestroyWindow(m_hwnd);
        });
        while (!m_ready) {
            std::this_thread::yield();
        }
    }
    // The join comes before the members go away, so the handler stays valid while the loop can
    // still call it. A handler that is still blocked must be released first, or the join never
    // returns.
    ~WindowThread() {
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Hwnd() const { return m_hwnd; }

private:
    test::Handler m_handler;
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    DWORD m_threadId = 0;
    std::atomic<bool> m_ready{false};
};

TEST(SendMessage, FromAWorkerBlocksUntilTheProcedureReturns) {
    HANDLE release = CreateEvent(true, false);
    std::atomic<bool> inHandler{false};
    WindowThread owner([&](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message != kBlock) {
            return 0;
        }
        handled = true;
        // Set before the wait, so the test can tell that the procedure has been entered and is
        // about to block or already blocked.
        inHandler = true;
        WaitForSingleObject(release, INFINITE);
        return static_cast<LRESULT>(wParam * 2);
    });
    // Starts at -1, which the handler does not return for this message, so an unfinished send can
    // be told from the answer 21 × 2 = 42.
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(owner.Hwnd(), kBlock, 21, 0); });
    ASSERT_TRUE(test::Eventually([&] { return inHandler.load(); }));
    EXPECT_EQ(result, -1);  // still blocked inside the window procedure
    SetEvent(release);
    sender.join();
    EXPECT_EQ(result, 42);
    CloseHandle(release);
}

TEST(SendMessage, ReplyMessageReleasesTheSenderEarly) {
    HANDLE release = CreateEvent(true, false);
    std::atomic<bool> replied{false};
    std::atomic<bool> secondReplyRefused{false};
    std::atomic<bool> done{false};
    WindowThread owner([&](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (message != kEarlyReply) {
            return 0;
        }
        handled = true;
        // The first reply hands 7 to the waiting sender. The second is refused because the message
        // has been answered, and the 9 returned at the end reaches nobody.
        const bool first = ReplyMessage(7);
        const bool second = ReplyMessage(8);
        WaitForSingleObject(release, INFINITE);
        replied = first;
        secondReplyRefused = !second;
        // Stored last, so a test that sees done may read the other two flags.
        done = true;
        return 9;
    });
    // Returns while the procedure still waits for `release`.
    EXPECT_EQ(SendMessage(owner.Hwnd(), kEarlyReply, 0, 0), 7);
    SetEvent(release);
    ASSERT_TRUE(test::Eventually([&] { return done.load(); }));
    EXPECT_TRUE(replied);
    EXPECT_TRUE(secondReplyRefused);
    CloseHandle(release);
}

TEST(SendMessage, ASenderHandlesSendsToItsOwnWindowsWhileItWaits) {
    // The receiver sends back to the sender's window while the sender waits: no deadlock.
    test::Handler senderHandler = [](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        handled = message == kPing;
        return static_cast<LRESULT>(wParam + 1);
    };
    // Created on the test's own thread, which is the one that will be blocked in SendMessage when
    // the ping comes back.
    HWND senderWindow = test::CreateTestWindow(&senderHandler);
    WindowThread owner([&](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message != kCallBack) {
            return 0;
        }
        handled = true;
        return SendMessage(senderWindow, kPing, wParam, 0) * 10;
    });
    // The worker passes 4 back, the sender's window answers 5 from within the outer wait, and the
    // worker multiplies it by 10. If the waiting thread did not handle the inner send, both
    // threads would wait for each other.
    EXPECT_EQ(SendMessage(owner.Hwnd(), kCallBack, 4, 0), 50);
    EXPECT_FALSE(ReplyMessage(0));  // nothing is being handled for another thread here
    DestroyWindow(senderWindow);
}

TEST(SendMessage, WithinOneThreadCallsTheProcedureDirectly) {
    test::Handler handler = [](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        handled = message == kPing;
        // A direct call from the same thread does not count as handling another thread's send.
        EXPECT_FALSE(InSendMessage());
        return static_cast<LRESULT>(wParam);
    };
    HWND hwnd = test::CreateTestWindow(&handler);
    EXPECT_EQ(SendMessage(hwnd, kPing, 5, 0), 5);
    DestroyWindow(hwnd);
    EXPECT_EQ(SendMessage(hwnd, kPing, 5, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, TimeoutGivesUpOnVirtualTime) {
    ScopedVirtualClock clock;
    HANDLE release = CreateEvent(true, false);
    WindowThread owner([&](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        handled = message == kBlock;
        if (handled) {
            WaitForSingleObject(release, INFINITE);
        }
        return 1;
    });
    // The send runs on another thread because this one has to move the clock while the send waits.
    auto sent = test::CallOnLayerThread([&] {
        UINT_PTR result = 0;
        return SendMessageTimeout(owner.Hwnd(), kBlock, 0, 0, SMTO_NORMAL, 500, &result);
    });
    ASSERT_TRUE(test::AdvanceWhenIdle(*clock, 500));
    EXPECT_EQ(sent.get(), 0);
    // Giving up frees only the sender; the handler is still waiting. Without this signal the join
    // in the destructor of owner would never end.
    SetEvent(release);
    CloseHandle(release);
}

TEST(SendMessage, ASenderIsReleasedWhenTheReceivingThreadEnds) {
    HWND hwnd = nullptr;
    HANDLE created = CreateEvent(true, false);
    HANDLE finish = CreateEvent(true, false);
    std::thread owner([&] {
        // Static because nothing here destroys the window explicitly: it lasts until its thread
        // ends, by which time a local of this lambda would be gone.
        static test::Handler none;
        hwnd = test::CreateTestWindow(&none);
        SetEvent(created);
        WaitForSingleObject(finish, INFINITE);  // never pumps messages
    });
    WaitForSingleObject(created, INFINITE);
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(hwnd, kPing, 1, 0); });
    // The send may start before or after the owner ends. Either way it returns 0: a waiting sender
    // is released, and a window that is gone gives 0 at once.
    SetEvent(finish);
    owner.join();
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    CloseHandle(created);
    CloseHandle(finish);
}

// The display's changes reach a window on its own thread without their sender waiting, even for a thread that is
// busy; a window that goes first takes its tasks with it.
TEST(RunOnWindowThread, RunsOnTheOwnersNextRetrievalWithoutWaitingAndNotForAGoneWindow) {
    test::Handler none;
    const HWND kept = test::CreateTestWindow(&none);
    const HWND gone = test::CreateTestWindow(&none);
    std::vector<std::pair<HWND, DWORD>> ran;
    std::thread other([&] {
        // Both tasks are accepted while the owner sits in join below, which shows that queuing
        // does not wait for it.
        for (HWND hwnd : {kept, gone}) {
            EXPECT_TRUE(
                detail::RunOnWindowThread(hwnd, [&ran, hwnd] { ran.emplace_back(hwnd, GetCurrentThreadId()); }));
        }
    });
    other.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the owner looks at its queue";
    // Drops the task already queued for this window, so only the one for the other window is left
    // to run.
    DestroyWindow(gone);
    EXPECT_FALSE(detail::RunOnWindowThread(gone, [] {}));
    MSG msg;
    // The call runs the waiting task while looking at the queue, yet reports that there is no
    // message to take.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "a task is no message";
    EXPECT_EQ(ran, (std::vector<std::pair<HWND, DWORD>>{{kept, GetCurrentThreadId()}}));
    DestroyWindow(kept);
}

TEST(PostMessage, MessagesArriveInPostingOrderAndQuitComesLast) {
    std::vector<WPARAM> seen;
    test::Handler handler = [&](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message == kPing) {
            handled = true;
            seen.push_back(wParam);
        }
        return 0;
    };
    HWND hwnd = test::CreateTestWindow(&handler);
    // Asked for before anything is posted, yet the quit is reported only once the posted messages
    // have been taken.
    PostQuitMessage(3);
    for (WPARAM i = 0; i < 5; ++i) {
        ASSERT_TRUE(PostMessage(hwnd, kPing, i, 0));
    }
    MSG msg;
    int got;
    while ((got = GetMessage(&msg, nullptr, 0, 0)) > 0) {
        DispatchMessage(&msg);
    }
    EXPECT_EQ(got, 0);
    // WM_QUIT carries the exit code given to PostQuitMessage.
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(seen, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
    DestroyWindow(hwnd);
}

TEST(PostMessage, FailsForDestroyedWindowsFullQueuesAndThreadsWithoutQueue) {
    test::Handler none;
    HWND hwnd = test::CreateTestWindow(&none);
    // Fills the queue to its limit, so the next post has to fail without taking the place of an
    // older message.
    for (std::size_t i = 0; i < kMaxPostedMessages; ++i) {
        ASSERT_TRUE(PostMessage(hwnd, kPing, i, 0));
    }
    EXPECT_FALSE(PostMessage(hwnd, kPing, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    MSG msg;
    // Empties the queue without dispatching, so the window procedure does not see the posted
    // messages.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    DestroyWindow(hwnd);
    EXPECT_FALSE(PostMessage(hwnd, kPing, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    DWORD idWithoutQueue = 0;
    // This thread only reads its id and ends, so it never gets a message queue. The join makes the
    // id readable here.
    std::thread([&] { idWithoutQueue = GetCurrentThreadId(); }).join();
    EXPECT_FALSE(PostThreadMessage(idWithoutQueue, kPing, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(PeekMessage, FiltersByWindowAndRangeAndCanLeaveTheMessage) {
    test::Handler none;
    HWND a = test::CreateTestWindow(&none);
    HWND b = test::CreateTestWindow(&none);
    PostMessage(a, kPing, 1, 0);
    PostMessage(b, kBlock, 2, 0);
    MSG msg;
    // Zero for both ends means no range filter. The search passes over the older message for the
    // other window and leaves the match in the queue.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // A range from kBlock to kBlock lets through that one message; it still being there shows that
    // the look before did not remove it.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kBlock, kBlock, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Timers, FireInDueOrderOnVirtualTime) {
    ScopedVirtualClock clock;
    std::vector<UINT_PTR> fired;
    test::Handler handler = [&](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
        if (message == WM_TIMER) {
            handled = true;
            fired.push_back(wParam);
        }
        return 0;
    };
    HWND hwnd = test::CreateTestWindow(&handler);
    SetTimer(hwnd, 300, 1000, nullptr);
    SetTimer(hwnd, 301, 200, nullptr);
    SetTimer(hwnd, 302, 700, nullptr);
    std::thread driver([&] {
        for (int i = 0; i < 10; ++i) {
            // Each step waits until the message loop sleeps again. Otherwise time could run ahead
            // while a timer is being dispatched, and several due times would fall together.
            clock->WaitForSleepers(1);
            clock->Advance(100);
        }
    });
    MSG msg;
    // Seven is the number of timer messages due within the ten steps of 100 ms, so the loop ends
    // without waiting for a time that never comes.
    while (fired.size() < 7 && GetMessage(&msg, nullptr, 0, 0) > 0) {
        DispatchMessage(&msg);
    }
    driver.join();
    // Up to 1000 ms: the 200 ms timer five times, the 700 ms timer once, the 1000 ms timer once; timers due
    // together fire in the order they were set.
    EXPECT_EQ(fired, (std::vector<UINT_PTR>{301, 301, 301, 302, 301, 300, 301}));
    EXPECT_TRUE(KillTimer(hwnd, 301));
    EXPECT_FALSE(KillTimer(hwnd, 301));
    DestroyWindow(hwnd);
}

TEST(Timers, ThreadTimersGetFreshIdsAndCallTheirProcedure) {
    ScopedVirtualClock clock;
    // A TIMERPROC is a plain function pointer, so the lambda cannot capture and the count must be
    // static. It is reset below in case the test runs more than once in a process.
    static int calls = 0;
    calls = 0;
    TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    const UINT_PTR first = SetTimer(nullptr, 0, 50, proc);
    const UINT_PTR second = SetTimer(nullptr, 0, 50, proc);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    clock->Advance(50);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The procedure is called from the dispatch of the timer message, not when the clock
        // moves.
        DispatchMessage(&msg);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
}

TEST(MsgWaitForMultipleObjects, TellsAHandleFromTheQueueWithoutBlocking) {
    ScopedVirtualClock clock;
    HANDLE event = CreateEvent(false, false);
    // The first handle is never signalled, so a result of WAIT_OBJECT_0 + 1 shows that the index
    // of the signalled handle is reported.
    HANDLE handles[] = {CreateEvent(true, false), event};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_TIMEOUT);

    SetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_TIMEOUT);  // the auto-reset event was consumed

    // A posted message wakes the wait and stays in the queue for the loop to take.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kPing, 0, 0));
    // The queue is reported as the index after the last handle, which is 2 for two handles.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_OBJECT_0 + 2);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kPing);

    // A timer counts once it is due.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_TIMEOUT);
    clock->Advance(50);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, 0), WAIT_OBJECT_0 + 2);
    KillTimer(nullptr, timer);

    HANDLE stale = CreateEvent(false, false);
    CloseHandle(stale);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &stale, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(handles[0]);
    CloseHandle(event);
}

// A blocked wait sleeps until its own timer is due, or until an event, whichever is first, or until it times out.
TEST(MsgWaitForMultipleObjects, BlocksUntilTheFirstOfEventTimerAndTimeout) {
    ScopedVirtualClock clock;
    HANDLE event = CreateEvent(false, false);
    auto waitWithTimer = [&](UINT timerMs) {
        return test::CallOnLayerThread([&event, timerMs] {
            // The timer is set on the thread that waits, because a timer without a window belongs
            // to the queue of the thread that set it.
            const UINT_PTR timer = timerMs ? SetTimer(nullptr, 0, timerMs, nullptr) : 0;
            const DWORD result = MsgWaitForMultipleObjects(1, &event, 1000);
            KillTimer(nullptr, timer);
            return result;
        });
    };

    auto timed = waitWithTimer(300);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return timed.IsReady(); }, 300));
    EXPECT_EQ(timed.get(), WAIT_OBJECT_0 + 1);

    auto signalled = waitWithTimer(300);
    // Waits for the clock to be idle before signalling, so the event interrupts a wait instead of
    // being found set at its start.
    ASSERT_TRUE(clock->WaitUntilIdle());
    SetEvent(event);
    ASSERT_TRUE(test::Eventually([&] { return signalled.IsReady(); }));
    EXPECT_EQ(signalled.get(), WAIT_OBJECT_0);

    // With no timer set, only the time-out of 1000 ms can end this wait.
    auto quiet = waitWithTimer(0);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return quiet.IsReady(); }, 1000));
    EXPECT_EQ(quiet.get(), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Timers, CannotBeSetOnAnotherThreadsWindow) {
    test::Handler none;
    HWND hwnd = test::CreateTestWindow(&none);
    // Starts at 1 so that the 0 checked below can only come from SetTimer refusing.
    UINT_PTR id = 1;
    std::thread([&] { id = SetTimer(hwnd, 5, 100, nullptr); }).join();
    EXPECT_EQ(id, 0u);
    DestroyWindow(hwnd);
}

}  // namespace
