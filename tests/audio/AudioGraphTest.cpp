/*
 * Checks that audio formats compare, measure and convert correctly, and that a filter relying on
 * the default implementation acts as a transparent link in a chain. Buffers, headers, flushes and
 * resets travel towards the destination, while a pull goes back to the source. The links do not
 * keep the neighbouring filters alive, so each test holds its recording filters in local shared
 * pointers for as long as they must stay reachable.
 */
#include <gtest/gtest.h>

#include "audio/CAudioFormat.h"
#include "tests/audio/RecordingFilter.h"

namespace {

// A pass-through filter with nothing of its own: the defaults under test.
class PassFilter : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override { PushBuffer(buffer); }
};

TEST(AudioFormat, EqualityComparesEveryField) {
    const CAudioFormat pcm(16, 1, 32000);
    struct Case {
        CAudioFormat other;
        bool equal;
    };
    // Each unequal row differs from `pcm` in one field only, so a comparison that skipped that
    // field would fail on exactly that row.
    const Case cases[] = {
        {CAudioFormat(16, 1, 32000), true},  {CAudioFormat(16, 1, 32000, true), false},
        {CAudioFormat(8, 1, 32000), false},  {CAudioFormat(16, 2, 32000), false},
        {CAudioFormat(16, 1, 16000), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pcm == c.other, c.equal);
        EXPECT_EQ(pcm != c.other, !c.equal);
    }
}

TEST(AudioFormat, ClearsAndMeasures) {
    CAudioFormat stereo(16, 2, 44100);
    // 44100 frames of 2 channels at 2 bytes each: 44100 * 4 = 176400 bytes per second.
    EXPECT_EQ(stereo.GetBytesPerSecond(), 176400u);
    EXPECT_EQ(stereo.GetBytesPerFrame(), 4u);
    stereo.Clear();
    EXPECT_EQ(stereo, CAudioFormat(0, 0, 0, false));
}

TEST(AudioFormat, ConvertsToAndFromWaveFormat) {
    const plat::WAVEFORMATEX wave = CAudioFormat(24, 2, 48000).ToWaveFormat();
    EXPECT_EQ(wave.wFormatTag, plat::WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.nSamplesPerSec, 48000u);
    EXPECT_EQ(wave.wBitsPerSample, 24);
    // 24 bits take 3 bytes, so a stereo frame has 6, and 48000 frames make 288000 bytes per
    // second.
    EXPECT_EQ(wave.nBlockAlign, 6);
    EXPECT_EQ(wave.nAvgBytesPerSec, 288000u);
    EXPECT_EQ(wave.cbSize, 0);

    // The wave format cannot say "float", so a float format comes back as integer PCM.
    EXPECT_EQ(CAudioFormat(CAudioFormat(32, 1, 8000, true).ToWaveFormat()), CAudioFormat(32, 1, 8000, false));
}

TEST(AudioFilterDefaults, WithoutDestinationAnswerNeutrallyAndForwardNothing) {
    auto filter = std::make_shared<PassFilter>();
    {
        // The only lasting strong reference lives in this inner scope; leaving it is what makes
        // the destination expire.
        auto destination = std::make_shared<test::RecordingFilter>();
        // These values differ from the neutral answers checked after the scope, so a forwarded
        // answer cannot be mistaken for a default one.
        destination->needsData = false;
        destination->buffered = 4;
        destination->packetDuration = 60;
        destination->prefill = 3;
        destination->packetCount = 9;
        destination->header = {std::make_shared<std::uint8_t[]>(4), 4};
        filter->Start(destination, nullptr);
        EXPECT_FALSE(filter->NeedsData());
        EXPECT_EQ(filter->GetBuffered(), 4);
        EXPECT_EQ(filter->GetPacketDuration(), 60u);
        EXPECT_EQ(filter->GetPrefill(), 3);
        EXPECT_EQ(filter->GetPacketCount(), 9);
        EXPECT_EQ(filter->GetHeader().length, 4u);
    }
    // The destination has expired: it counts as absent.
    EXPECT_TRUE(filter->NeedsData());
    EXPECT_EQ(filter->GetBuffered(), 0);
    EXPECT_EQ(filter->GetPacketDuration(), 0u);
    EXPECT_EQ(filter->GetPrefill(), 0);
    EXPECT_EQ(filter->GetPacketCount(), 0);
    EXPECT_TRUE(filter->GetHeader().IsEmpty());
    // With the destination gone, these calls have nowhere to go and must simply return.
    filter->ProcessBuffer(test::MakeBytes({1, 2, 3}));
    filter->Flush();
    filter->Reset();
    filter->Pull();
    EXPECT_TRUE(filter->IsReady());
    EXPECT_FALSE(filter->IsSource());
    EXPECT_EQ(filter->ReservedQuery(), 0);
}

TEST(AudioFilterDefaults, RequestsTravelDownAndStopDropsTheDestination) {
    auto filter = std::make_shared<PassFilter>();
    auto destination = std::make_shared<test::RecordingFilter>();
    filter->SetDestination(destination);
    filter->Flush();
    filter->Reset();
    filter->SetJitterMode(true);
    filter->SetHeader({std::make_shared<std::uint8_t[]>(2), 2});
    filter->ProcessBuffer(test::MakeBytes({7}));
    EXPECT_EQ(destination->flushes, 1);
    EXPECT_EQ(destination->resets, 1);
    EXPECT_TRUE(destination->jitterMode);
    EXPECT_EQ(destination->header.length, 2u);
    ASSERT_EQ(destination->received.size(), 1u);

    // The destination is still alive here through the local pointer, so the unchanged count below
    // shows that the link was cut, not that the object expired.
    filter->Detach();
    filter->ProcessBuffer(test::MakeBytes({8}));
    EXPECT_EQ(destination->received.size(), 1u);
}

TEST(AudioFilterDefaults, SetSourceReachesEveryFilterAndPullTravelsUp) {
    auto origin = std::make_shared<test::RecordingFilter>();
    auto head = std::make_shared<PassFilter>();
    auto middle = std::make_shared<PassFilter>();
    auto sink = std::make_shared<test::RecordingFilter>();
    head->SetDestination(middle);
    middle->SetDestination(sink);

    // Only the head is told. The sink learns of the origin through `middle`, and it gets the
    // origin itself as its source, not its direct neighbour.
    head->SetSource(origin);
    EXPECT_EQ(sink->source.lock(), origin);

    middle->Pull();
    EXPECT_EQ(origin->pulls, 1);
}

TEST(AudioFilterDefaults, SharedFromThisIsEmptyOutsideASharedPointer) {
    auto shared = std::make_shared<PassFilter>();
    EXPECT_EQ(shared->SharedFromThis(), shared);
    // An object on the stack has no shared owner. The standard `shared_from_this` would throw
    // `std::bad_weak_ptr` here; this method answers with a null pointer instead.
    PassFilter local;
    EXPECT_EQ(local.SharedFromThis(), nullptr);
}

}  // namespace
