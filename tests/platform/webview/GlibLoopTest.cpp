/*
 * Checks that GLib's sources run on the thread that owns the GlibLoop, driven by that thread's
 * message handling. Sources are added from this thread and from others, the queue is run, and each
 * callback notes the thread it ran on.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/webview/GlibLoop.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::detail::GlibLoop;

TEST(GlibLoop, BelongsToTheThreadThatMadeIt) {
    GlibLoop* loop = GlibLoop::OfThisThread();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Thread(), plat::GetCurrentThreadId());
    // Starts non-null, so the null below can only have come from the other thread.
    GlibLoop* elsewhere = loop;
    std::thread([&] { elsewhere = GlibLoop::OfThisThread(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
}

// Sources added from other threads and timeouts run where the UI thread handles its messages, and only there.
TEST(GlibLoop, RunsWhatOtherThreadsAddOnTheUiThreadsMessageWaits) {
    ASSERT_NE(GlibLoop::OfThisThread(), nullptr);
    struct Seen {
        std::atomic<int> runs{0};
        std::atomic<plat::DWORD> thread{0};
    } seen;
    auto note = [](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        // Stored before the count goes up, so whoever sees two runs also sees the thread of a
        // finished one.
        seen->thread = plat::GetCurrentThreadId();
        ++seen->runs;
        // Each source runs once, so the idle and the timeout make exactly two.
        return G_SOURCE_REMOVE;
    };
    std::thread([&] { g_idle_add(note, &seen); }).join();
    g_timeout_add(5, note, &seen);
    EXPECT_TRUE(test::Eventually([&] {
        test::RunQueueUntilIdle();
        return seen.runs == 2;
    }));
    EXPECT_EQ(seen.thread, plat::GetCurrentThreadId());
}

TEST(GlibLoopDeathTest, IteratingOnAnotherThreadIsCaughtInDebugBuilds) {
    // The process has threads of the layer's already: the dying one starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlibLoop* loop = GlibLoop::OfThisThread();
    ASSERT_NE(loop, nullptr);
    // Builds with NDEBUG run the statement without expecting a death.
    EXPECT_DEBUG_DEATH(std::thread([loop] { loop->Iterate(); }).join(), "UI thread");
}

}  // namespace
