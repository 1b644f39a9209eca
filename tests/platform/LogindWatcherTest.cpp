#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/LogindWatcher.h"
#include "platform/system/SessionEvents.h"
#include "tests/support/LogindStandIn.h"

namespace {

using Posted = std::pair<plat::UINT, plat::WPARAM>;

// The watcher over the test's own logind, with what it posts recorded.
class LogindWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_logind.IsReady()) << "a private dbus-daemon";
        std::string error;
        ASSERT_TRUE(m_watcher.Start(&error)) << error;
        // The test starts only after the watcher has asked for its session, so the lookup cannot
        // mix with the traffic the test looks at.
        ASSERT_TRUE(m_logind.ServeUntil([&] { return m_logind.SessionLookups() == 1; }));
    }
    std::vector<Posted> PostedSoFar() {
        // The watcher's callback fills the list under the same mutex, so callers get a copy and
        // hold no lock while they compare.
        const std::lock_guard lock(m_mutex);
        return m_posted;
    }
    bool ServeUntilPosted(std::size_t count, const std::function<void()>& send = nullptr) {
        return m_logind.ServeUntil([&] {
            // The signal is sent again each time the condition is asked, since one sent before the
            // watcher has subscribed would be lost.
            if (send) {
                send();
            }
            return PostedSoFar().size() >= count;
        });
    }

    test::LogindStandIn m_logind;
    std::mutex m_mutex;
    std::vector<Posted> m_posted;
    plat::LogindWatcher m_watcher{[this](plat::UINT message, plat::WPARAM event) {
                                      const std::lock_guard lock(m_mutex);
                                      m_posted.emplace_back(message, event);
                                  },
                                  m_logind.Address()};
};

TEST_F(LogindWatcherTest, SleepAndWakeArriveAsPowerBroadcasts) {
    m_logind.SendPrepareForSleep(true);
    ASSERT_TRUE(ServeUntilPosted(1));
    m_logind.SendPrepareForSleep(false);
    ASSERT_TRUE(ServeUntilPosted(2));
    EXPECT_EQ(PostedSoFar(), (std::vector<Posted>{{plat::WM_POWERBROADCAST, plat::PBT_APMSUSPEND},
                                                  {plat::WM_POWERBROADCAST, plat::PBT_APMRESUMESUSPEND}}));
}

// The session's subscription follows its lookup, so the hint is sent until it is heard; each change is told once.
TEST_F(LogindWatcherTest, TheSessionsLockAndUnlockArriveOnceEach) {
    ASSERT_TRUE(ServeUntilPosted(1, [&] { m_logind.SendLockedHint(true); }));
    // The state is already locked, so this must post nothing; a second lock message would show up
    // in the comparison below.
    m_logind.SendLockedHint(true);
    ASSERT_TRUE(ServeUntilPosted(2, [&] { m_logind.SendLockedHint(false); }));
    EXPECT_EQ(PostedSoFar(), (std::vector<Posted>{{plat::WM_WTSSESSION_CHANGE, plat::WTS_SESSION_LOCK},
                                                  {plat::WM_WTSSESSION_CHANGE, plat::WTS_SESSION_UNLOCK}}));
}

// The inhibitor lasts while the watcher holds it: asked for once however often it is wanted, given back on release.
TEST_F(LogindWatcherTest, TheSleepDelayIsHeldUntilReleased) {
    // The second round shows that a release lets the next hold ask again: four calls to
    // HoldSleepDelay make two requests in all.
    for (int round = 1; round <= 2; ++round) {
        m_watcher.HoldSleepDelay();
        m_watcher.HoldSleepDelay();
        ASSERT_TRUE(m_logind.ServeUntil([&] { return m_watcher.HoldsSleepDelay(); }));
        EXPECT_TRUE(m_logind.InhibitorHeld());
        EXPECT_EQ(m_logind.InhibitCount(), round);
        EXPECT_EQ(m_logind.LastInhibit(), "sleep delay");
        m_watcher.ReleaseSleepDelay();
        EXPECT_FALSE(m_watcher.HoldsSleepDelay());
        // The watcher lets go at once, but logind learns of it only later, so its side is waited
        // for.
        EXPECT_TRUE(m_logind.ServeUntil([&] { return !m_logind.InhibitorHeld(); }));
    }
}

// Released before logind answered, the inhibitor that comes is not kept.
TEST_F(LogindWatcherTest, ASleepDelayReleasedBeforeItCameIsNotKept) {
    m_watcher.HoldSleepDelay();
    m_watcher.ReleaseSleepDelay();
    // The request must have arrived first: before it no inhibitor is held either, and the next
    // wait would pass without proving anything.
    ASSERT_TRUE(m_logind.ServeUntil([&] { return m_logind.InhibitCount() == 1; }));
    EXPECT_TRUE(m_logind.ServeUntil([&] { return !m_logind.InhibitorHeld(); }));
    EXPECT_FALSE(m_watcher.HoldsSleepDelay());
}

TEST(LogindWatcher, WithoutABusItSaysWhy) {
    plat::LogindWatcher watcher([](plat::UINT, plat::WPARAM) {}, "unix:path=/nonexistent/bus");
    std::string error;
    EXPECT_FALSE(watcher.Start(&error));
    EXPECT_NE(error.find("no system bus"), std::string::npos) << error;
    // Without a connection the call has no result to check; it only has to return.
    watcher.HoldSleepDelay();
}

}  // namespace
