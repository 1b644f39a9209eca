/*
 * Threads post calls to a dispatcher here, and the test thread then checks which of them ran,
 * where and in what order. The posting threads are joined before the queue is run, so everything
 * is waiting by then and the results do not hang on timing. The vectors and maps the calls fill
 * have no lock, since the calls are meant to run on the test thread alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/thread/PlayEndForwarder.h"
#include "ui/kit/thread/UiThread.h"

namespace {

constexpr const wchar_t* kWindowClass = L"UiThreadTestWindow";

// The test's thread is the UI thread: it makes the dispatcher and runs its queue until nothing is left.
class UiThreadTest : public ::testing::Test {
protected:
    UiThreadTest() {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = plat::DefWindowProc;
        windowClass.lpszClassName = kWindowClass;
        plat::RegisterClass(&windowClass);
    }
    static plat::HWND MakeWindow() {
        return plat::CreateWindowEx(0, kWindowClass, L"", 0, 0, 0, 10, 10, plat::HWND_MESSAGE, 0, nullptr);
    }
    void RunQueue() {
        plat::MSG message;
        while (plat::PeekMessage(&message, nullptr, 0, 0, plat::PM_REMOVE)) {
            plat::DispatchMessage(&message);
        }
    }

    const std::thread::id m_uiThread = std::this_thread::get_id();
    kit::UiThread m_dispatcher;
};

TEST_F(UiThreadTest, CallsPostedFromEightThreadsAllRunOnTheUiThreadInEachThreadsOrderAndAKeyRunsOnce) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 200;
    // Calls without a key are kept under 0 to 7 and keyed ones under -1 - t, that is -1 to -8, so
    // that thread 0 gets two separate entries as well.
    std::map<int, std::vector<int>> ran;
    std::atomic<int> offThread{0};
    int refreshes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // The counters t and i are copied because both loops are over by the time the call
                // runs; the rest is captured by reference and lives until RunQueue returns.
                EXPECT_TRUE(m_dispatcher.Post([&, t, i] {
                    offThread += std::this_thread::get_id() != m_uiThread ? 1 : 0;
                    ran[t].push_back(i);
                }));
                // All eight threads share this key, so 1600 posts have to shrink to a single run.
                m_dispatcher.Post("refresh", [&] { ++refreshes; });
                m_dispatcher.Post("thread " + std::to_string(t), [&ran, t, i] { ran[-1 - t].push_back(i); });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    RunQueue();

    EXPECT_EQ(offThread, 0);
    std::vector<int> inOrder;
    for (int i = 0; i < kCalls; ++i) {
        inOrder.push_back(i);
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(ran[t], inOrder) << "thread " << t;
        EXPECT_EQ(ran[-1 - t], std::vector<int>{kCalls - 1}) << "only the last call of thread " << t << "'s key runs";
    }
    EXPECT_EQ(refreshes, 1) << "every refresh waited while the UI thread was busy";
}

TEST_F(UiThreadTest, ACallForAWindowDestroyedMeanwhileIsDroppedWithoutRunning) {
    plat::HWND gone = MakeWindow();
    plat::HWND kept = MakeWindow();
    ASSERT_TRUE(gone && kept);
    std::vector<std::string> ran;
    std::thread worker([&] {
        m_dispatcher.PostFor(gone, [&] { ran.push_back("gone"); });
        m_dispatcher.PostFor(kept, "state", [&] { ran.push_back("kept"); });
        m_dispatcher.Post([&] { ran.push_back("no window"); });
    });
    worker.join();
    // The window goes after the posts and before the queue runs, so the drop has to be decided
    // when the call's turn comes, not when it is posted.
    plat::DestroyWindow(gone);
    RunQueue();

    EXPECT_EQ(ran, (std::vector<std::string>{"kept", "no window"}));
    plat::DestroyWindow(kept);
}

TEST_F(UiThreadTest, ACallPostedWhileTheQueueRunsWaitsForTheNextTurn) {
    std::vector<int> ran;
    m_dispatcher.Post("refresh", [&] {
        ran.push_back(1);
        // Posted under the key of the call that is running: it must neither be lost as a duplicate
        // nor run in the same pass.
        m_dispatcher.Post("refresh", [&] { ran.push_back(2); });
    });
    m_dispatcher.RunPending();
    EXPECT_EQ(ran, std::vector<int>{1});
    RunQueue();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A window's end-of-playback forwarder runs the end on the UI thread, never on the audio side's, and holds nothing of
// the window: an end told by a thread that passed the enabled check just as the window switched the forwarder off
// and went reaches an object that is gone through nothing but its weak pointer, and its window's call is dropped.
TEST_F(UiThreadTest, APlayEndForwarderRunsTheEndOnTheUiThreadAndNothingOnceItsWindowAndObjectAreGone) {
    struct Window {
        std::vector<std::thread::id> ends;
    };
    plat::HWND window = MakeWindow();
    ASSERT_TRUE(window);
    auto object = std::make_shared<Window>();
    const auto forwarder = kit::MakePlayEndForwarder(m_dispatcher, window, [weak = std::weak_ptr<Window>(object)] {
        if (const auto target = weak.lock()) {
            target->ends.push_back(std::this_thread::get_id());
        }
    });
    std::thread([&] { forwarder->OnPlayed(); }).join();
    RunQueue();
    EXPECT_EQ(object->ends, (std::vector<std::thread::id>{m_uiThread}));

    // This end is posted while window and object both exist; they go before the queue gets to it.
    std::thread([&] { forwarder->OnPlayed(); }).join();
    const std::weak_ptr<Window> gone = object;
    object.reset();
    plat::DestroyWindow(window);
    RunQueue();
    // A strong reference held by the forwarder or by a waiting call would keep the object alive
    // past the reset.
    EXPECT_TRUE(gone.expired());
    // With the window gone too, telling the end must still return normally.
    std::thread([&] { forwarder->OnPlayed(); }).join();
    RunQueue();
}

}  // namespace
