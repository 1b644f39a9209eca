/*
 * Drives a voice activation filter with synthetic 20 ms buffers on a virtual clock and checks when
 * it asks the controller to transmit and which audio it passes on. The rig stores the settings,
 * starts the filter and numbers the buffers; a recording sink keeps those numbers, so loss and
 * reordering show up. A loud enough buffer makes the filter request a transmission and hold audio
 * back; after PlayBuffer the next buffer releases what was held. Signal time is counted in buffers
 * while relaxation is measured on the clock, so tests advance the two separately.
 */
#include "audio/CVox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "tests/audio/ClientSettings.h"
#include "tests/audio/FakeMessageTraffic.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/support/RecordingClient.h"

namespace {

constexpr std::size_t kSamples = 320;  // 20 ms at 16000 Hz: 640 bytes
constexpr std::int16_t kLoud = 20000;

// A voice activation filter between a test's controller and an encoder that records what reaches it, with
// thresholds of -30 and -20 dB, a trigger time of 200 ms and a relaxation time of 500 ms unless a test sets others.
class VoxRig {
public:
    // The order matters: thresholds, times and gateway mode are in place before the filter is
    // built and started, so it sees them whichever of the two steps reads them.
    explicit VoxRig(plat::VirtualClock& clock, bool gateway = false, std::int32_t activation = -30,
                    std::int32_t deactivation = -20, std::uint32_t triggerMs = 200, std::uint32_t relaxationMs = 500) {
        m_settings.Store().SetVoxActivationThreshold(activation);
        m_settings.Store().SetVoxDeactivationThreshold(deactivation);
        m_settings.Store().SetVoxTriggerTime(triggerMs);
        m_settings.Store().SetVoxRelaxationTime(relaxationMs);
        client.SetResult("IsGatewayMode", gateway);
        vox = std::make_shared<CVox>(&client, traffic);
        EXPECT_TRUE(vox->Start(sink, &m_format));
        // The relaxation after a deactivation counts from the filter's construction too.
        clock.Advance(600);
    }

    // A square wave of `amplitude`: every sample counts the same into the averages.
    void Feed(std::int16_t amplitude) {
        std::vector<std::int16_t> samples(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            samples[i] = static_cast<std::int16_t>(i % 2 ? amplitude : -amplitude);
        }
        // The index goes up by one with each buffer, silent or loud, and identifies it at the
        // sink.
        vox->ProcessBuffer(test::MakeSamples(samples, &m_format, m_index++));
    }

    // How often the controller was asked to start (true) or end (false) a transmission.
    std::size_t Requests(bool on) const {
        std::size_t count = 0;
        const auto journal = client.Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            // The name is tested first because the journal also holds other calls; the single bool
            // is read just from entries of this one.
            if (journal[i] == "SetTransmitIndicator" && std::get<0>(client.ArgsAt<bool>(i)) == on) {
                ++count;
            }
        }
        return count;
    }

    // Feeds silence until the transmission ends; false when it does not within 10 s of audio.
    bool FeedSilenceUntilDeactivated() {
        // 500 buffers of 20 ms make the 10 s limit. The clock is not advanced here, so time a test
        // adds afterwards counts from the deactivation. Comparing with before + 1 also rejects a
        // second request.
        const std::size_t before = Requests(false);
        for (int i = 0; i < 500 && Requests(false) == before; ++i) {
            Feed(0);
        }
        return Requests(false) == before + 1;
    }

    std::vector<std::uint32_t> SentIndices() const {
        std::vector<std::uint32_t> indices;
        for (const auto& received : sink->received) {
            indices.push_back(received.index);
        }
        return indices;
    }

    std::uint32_t NextIndex() const { return m_index; }

    test::RecordingClient client;
    std::shared_ptr<test::FakeMessageTraffic> traffic = std::make_shared<test::FakeMessageTraffic>();
    std::shared_ptr<test::RecordingFilter> sink = std::make_shared<test::RecordingFilter>();
    std::shared_ptr<CVox> vox;

private:
    test::ClientSettings m_settings{client};
    const CAudioFormat m_format{16, 1, 16000};
    std::uint32_t m_index = 0;
};

std::vector<std::uint32_t> Indices(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < count; ++i) {
        indices.push_back(first + i);
    }
    return indices;
}

class VoxTest : public ::testing::Test {
protected:
    plat::ScopedVirtualClock m_clock;
};

TEST_F(VoxTest, ThresholdsInDecibelsGiveTheLevels) {
    struct Case {
        std::int32_t activation;
        std::int32_t deactivation;
        const wchar_t* levels;
    };
    // The level is 23167 x 10^(dB/20): -30 dB gives 732.6 and -40 dB gives 231.7. At -20 dB the
    // deactivation level would be 2316.7, above the activation level, so it is cut down to 732.6.
    const Case cases[] = {
        {-30, -20, L"{act=732.6,X=0.0,X10=0.0,deact=732.6}"},  // the deactivation level is limited
        {-30, -40, L"{act=732.6,X=0.0,X10=0.0,deact=231.7}"},
        {-90, -90, L"{act=2.3,X=0.0,X10=0.0,deact=2.3}"},        // limited to -80 dB
        {10, 10, L"{act=23167.0,X=0.0,X10=0.0,deact=23167.0}"},  // limited to 0 dB
    };
    for (const auto& c : cases) {
        VoxRig rig(*m_clock, false, c.activation, c.deactivation);
        rig.Feed(0);
        EXPECT_EQ(rig.client.Log().Count(std::wstring(L"VOX update:  0.00% ") + c.levels), 1u)
            << c.activation << " " << c.deactivation;
    }
}

TEST_F(VoxTest, ASteadySignalActivatesJustAboveTheActivationLevel) {
    // The amplitudes lie on both sides of 732.6, the level for -30 dB. One request is expected for
    // the whole 3 s, since an active filter does not ask again with each buffer.
    for (const auto& [amplitude, activates] : {std::pair<std::int16_t, bool>{745, true}, {725, false}}) {
        VoxRig rig(*m_clock);
        for (int i = 0; i < 150; ++i) {  // 3 s, long past the trigger time
            rig.Feed(amplitude);
        }
        EXPECT_EQ(rig.Requests(true), activates ? 1u : 0u) << amplitude;
    }
}

// The options take times of 0 ms: the level then follows the signal at once.
TEST_F(VoxTest, TriggerAndRelaxationTimesOfZeroActivateAndDeactivateAtOnce) {
    VoxRig rig(*m_clock, false, -30, -20, 0, 0);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 1u);
    EXPECT_TRUE(rig.FeedSilenceUntilDeactivated());
}

TEST_F(VoxTest, ThePreRollHoldsFifteenBuffersOf640Bytes) {
    VoxRig rig(*m_clock);
    for (int i = 0; i < 40; ++i) {
        rig.Feed(0);
    }
    EXPECT_TRUE(rig.sink->received.empty()) << "nothing flows while inactive";
    rig.Feed(kLoud);
    ASSERT_EQ(rig.Requests(true), 1u);
    rig.vox->PlayBuffer();
    rig.Feed(kLoud);
    // 9600 bytes hold at most 15 buffers of 640: the last 15 before this one, then this one.
    EXPECT_EQ(rig.SentIndices(), Indices(rig.NextIndex() - 16, 16));
}

TEST_F(VoxTest, AudioCapturedWhileWaitingFollowsThePreRollInOrderAfterPlayBuffer) {
    VoxRig rig(*m_clock);
    for (int i = 0; i < 5; ++i) {
        rig.Feed(0);
    }
    rig.Feed(kLoud);
    ASSERT_EQ(rig.Requests(true), 1u);
    for (int i = 0; i < 3; ++i) {
        rig.Feed(kLoud);
    }
    EXPECT_TRUE(rig.sink->received.empty()) << "held until the transmission is ready";
    rig.vox->PlayBuffer();
    EXPECT_TRUE(rig.sink->received.empty()) << "released with the next buffer, on the capture thread";
    rig.Feed(kLoud);
    rig.Feed(kLoud);
    // Buffers 0 to 8 were held, nine in all and within the fifteen that fit, so nothing is lost at
    // the front; 9 and 10 follow directly.
    EXPECT_EQ(rig.SentIndices(), Indices(0, rig.NextIndex()));
}

TEST_F(VoxTest, ABurst400MsAfterADeactivationIsSkipped) {
    VoxRig rig(*m_clock);
    rig.Feed(kLoud);
    rig.vox->PlayBuffer();
    ASSERT_TRUE(rig.FeedSilenceUntilDeactivated());
    m_clock->Advance(400);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 1u);
    EXPECT_EQ(rig.client.Log().Count(L"Skip vox activation, need relax after the deactivation"), 1u);
    // The skipped burst does not restart the relaxation: 400 + 200 ms from the deactivation
    // exceeds 500 ms, although just 200 ms have passed since the burst.
    m_clock->Advance(200);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 2u) << "600 ms after the deactivation";
}

TEST_F(VoxTest, WhileSendingFiveActivationsArePostponedAndTheSixthActivates) {
    VoxRig rig(*m_clock);
    // Stays set through the sixth buffer, so the activation comes from the count of postponements
    // and not from the traffic ending.
    rig.traffic->outgoing = true;
    for (int i = 0; i < 5; ++i) {
        rig.Feed(kLoud);
    }
    EXPECT_EQ(rig.Requests(true), 0u);
    EXPECT_EQ(rig.client.Log().Count(L"Still sending something, postpone vox activation"), 5u);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 1u);
}

TEST_F(VoxTest, IncomingPlaybackHoldsActivationBackUnlessOnHeadphones) {
    VoxRig rig(*m_clock);
    rig.traffic->playing = true;
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 0u);
    // Playback is still running; just the client's status answer changes between the two buffers.
    rig.client.SetResult("GetStatusCode", 5);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 1u);
}

TEST_F(VoxTest, InGatewayModeAShortClickAfterSilenceDoesNotActivate) {
    for (bool gateway : {true, false}) {
        VoxRig rig(*m_clock, gateway);
        for (int i = 0; i < 10; ++i) {
            rig.Feed(0);
        }
        rig.Feed(kLoud);
        EXPECT_EQ(rig.Requests(true), gateway ? 0u : 1u) << gateway;
        // Runs for the gateway rig alone. The other rig has already activated, and its count stays
        // at 1.
        for (int i = 0; i < 3 && gateway; ++i) {
            rig.Feed(kLoud);
        }
        EXPECT_EQ(rig.Requests(true), 1u) << "a lasting signal raises the slow average too: " << gateway;
    }
}

TEST_F(VoxTest, InGatewayModeActivationWaitsForQuiet) {
    VoxRig rig(*m_clock, true);
    rig.traffic->quiet = false;
    // Four loud buffers suffice to activate a gateway rig even after silence, as the test above
    // shows, so here the traffic is what holds it back.
    for (int i = 0; i < 4; ++i) {
        rig.Feed(kLoud);
    }
    EXPECT_EQ(rig.Requests(true), 0u);
    rig.traffic->quiet = true;
    rig.Feed(kLoud);
    EXPECT_EQ(rig.Requests(true), 1u);
}

TEST_F(VoxTest, TheMeterTellsTheLevelAndCountsIdleReads) {
    VoxRig rig(*m_clock);
    float level = 0;
    // Both start as true so that the false results prove that GetMeter writes them.
    bool active = true;
    bool triggered = true;
    // The return value counts reads since the last buffer: 1 and 2 with none fed, and 0 right
    // after one.
    EXPECT_EQ(rig.vox->GetMeter(level, active, triggered), 1);
    EXPECT_FALSE(active);
    EXPECT_FALSE(triggered);
    EXPECT_EQ(rig.vox->GetMeter(level, active, triggered), 2);
    rig.Feed(kLoud);
    EXPECT_EQ(rig.vox->GetMeter(level, active, triggered), 0);
    EXPECT_GT(level, 1000);
    EXPECT_TRUE(active);

    const CAudioFormat bytes(8, 1, 16000);
    ASSERT_TRUE(rig.vox->Start(rig.sink, &bytes));
    rig.vox->ProcessBuffer(test::MakeBytes(std::vector<std::uint8_t>(11)));
    EXPECT_EQ(rig.vox->GetMeter(level, active, triggered), 0);
    EXPECT_TRUE(triggered) << "a buffer of another format";
    rig.vox->GetMeter(level, active, triggered);
    EXPECT_FALSE(triggered) << "cleared when read";
    EXPECT_EQ(rig.vox->GetFormat(), bytes);
}

}  // namespace
