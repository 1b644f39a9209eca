#include "platform/audio/MixerWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// A mixer whose events are the bytes of a pipe: the test writes one to make a change, closes the pipe to take the
// mixer away as a card that is unplugged does.
class PipeMixer : public DeviceMixer {
public:
    PipeMixer() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        m_read.Reset(ends[0]);
        m_write.Reset(ends[1]);
    }

    void Change() { (void)!::write(m_write.Get(), "x", 1); }
    void Unplug() { m_write.Reset(); }
    int Taken() const { return m_taken; }

    bool VolumeRange(long&, long&) override { return false; }
    bool GetVolume(long&) override { return false; }
    bool SetVolume(long) override { return false; }
    bool GetBoostRange(MixerBoost&) override { return false; }
    bool GetBoost(double&) override { return false; }
    bool SetBoost(double) override { return false; }
    bool GetMute(bool&) override { return false; }
    bool SetMute(bool) override { return false; }
    std::vector<pollfd> PollDescriptors() override { return {{m_read.Get(), POLLIN, 0}}; }
    void TakeEvents() override {
        char byte;
        while (::read(m_read.Get(), &byte, 1) == 1) {
        }
        ++m_taken;
    }

private:
    UniqueFd m_read;
    UniqueFd m_write;
    std::atomic<int> m_taken{0};
};

TEST(MixerWatch, EachChangeIsTakenThenHandled) {
    const auto mixer = std::make_shared<PipeMixer>();
    std::atomic<int> handled{0};
    MixerWatch watch(mixer, [&] {
        EXPECT_EQ(mixer->Taken(), handled + 1) << "the mixer is brought up to date first";
        ++handled;
    });
    ASSERT_TRUE(watch.IsWatching());
    mixer->Change();
    ASSERT_TRUE(test::Eventually([&] { return handled == 1; }));
    mixer->Change();
    ASSERT_TRUE(test::Eventually([&] { return handled == 2; }));
}

// A descriptor that hangs up stays ready for ever: the watch ends rather than turn on the spot.
TEST(MixerWatch, AMixerThatGoesAwayEndsTheWatch) {
    const auto mixer = std::make_shared<PipeMixer>();
    std::atomic<int> handled{0};
    {
        MixerWatch watch(mixer, [&] { ++handled; });
        mixer->Unplug();
        ASSERT_TRUE(test::Eventually([&] { return !watch.IsWatching(); }));
    }
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(mixer->Taken(), 0);
}

TEST(MixerWatch, AMixerWithNothingToPollIsNotWatched) {
    class Silent : public PipeMixer {
    public:
        std::vector<pollfd> PollDescriptors() override { return {}; }
    };
    MixerWatch watch(std::make_shared<Silent>(), [] {});
    EXPECT_FALSE(watch.IsWatching());
}

}  // namespace
