/*
 * Checks that a forwarder passes OnPlayed to its target only while it is enabled and has one, and
 * that it keeps alive a target handed over as a shared pointer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "tests/audio/CodecTestSupport.h"

namespace {

TEST(PlayEndForwarder, ForwardsOnlyWhileEnabledAndAimed) {
    const struct {
        bool aimed;
        bool enabled;
        bool clearedAfterwards;
        int forwarded;
    } kCases[] = {
        {true, true, false, 2},
        {true, false, false, 0},
        {false, true, false, 0},
        {true, true, true, 1},
    };
    // The variable does not get in the way of `test::CountingCallback`: a name before :: is looked
    // up among namespaces and types only.
    for (const auto& test : kCases) {
        test::CountingCallback target;
        ISoundBufferPlayCallbackDefaultImpl forwarder(test.aimed ? &target : nullptr, test.enabled);
        EXPECT_EQ(forwarder.IsEnabled(), test.enabled);
        forwarder.OnPlayed();
        if (test.clearedAfterwards) {
            forwarder.SetEnabled(false);
        }
        // The second call shows whether SetEnabled(false) stops a forwarder that already worked: 1
        // instead of 2.
        forwarder.OnPlayed();
        EXPECT_EQ(target.played, test.forwarded) << test.aimed << test.enabled << test.clearedAfterwards;
    }
}

// A forwarder may outlive its holder on the speaker's thread: the target it was given to keep lives as long as it.
TEST(PlayEndForwarder, KeepsATargetItWasGivenAliveWhileItLives) {
    auto target = std::make_shared<test::CountingCallback>();
    const std::weak_ptr<test::CountingCallback> watched = target;
    // The move gives away the only strong reference, so `watched` expires exactly when the
    // forwarder lets go.
    auto forwarder = std::make_shared<ISoundBufferPlayCallbackDefaultImpl>(std::move(target), true);
    forwarder->OnPlayed();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->played, 1);
    forwarder.reset();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
