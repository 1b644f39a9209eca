/*
 * Checks a filter wrapper in its two states: empty, where it answers with fixed defaults, and
 * holding an inner filter, where it passes calls on. CountingFilter records what reaches it, and
 * its answers are unlike the defaults, so a call that is not forwarded shows up as a wrong value.
 */
#include "app/controller/CAudioFilterWrapperImpl.h"

#include <gtest/gtest.h>

#include "audio/CAudioFilterDefaultImpl.h"

namespace test {
namespace {

// An inner filter whose answers differ from every answer of the empty wrapper.
class CountingFilter : public CAudioFilterDefaultImpl {
public:
    bool Start(const std::weak_ptr<CAudioFilter>&, const CAudioFormat*) override { return true; }
    // Adding up the sizes makes a second delivery visible: 64 would become 128.
    void ProcessBuffer(AudioBufferDesc buffer) override { received += buffer.size; }
    void Reset() override { ++resets; }
    bool IsReady() override { return true; }
    bool NeedsData() override { return false; }
    int GetBuffered() override { return 3; }
    std::uint32_t GetPacketDuration() override { return 20; }
    int GetPrefill() override { return 4; }
    int GetPacketCount() override { return 7; }

    std::uint32_t received = 0;
    int resets = 0;
};

AudioBufferDesc Buffer(std::uint32_t size) {
    AudioBufferDesc buffer;
    buffer.size = size;
    buffer.data = std::make_shared<std::uint8_t[]>(size);
    return buffer;
}

TEST(AudioFilterWrapperTest, WithoutAnInnerFilterItIsAnEmptyEndThatWantsDataAndDropsWhatItGets) {
    controller::CAudioFilterWrapperImpl wrapper;
    const CAudioFormat format(16, 1, 32000);
    EXPECT_FALSE(wrapper.Start({}, &format));
    EXPECT_FALSE(wrapper.IsReady());
    EXPECT_FALSE(wrapper.IsSource());
    EXPECT_TRUE(wrapper.NeedsData());
    EXPECT_EQ(wrapper.GetPacketCount(), 0);
    EXPECT_EQ(wrapper.GetBuffered(), 0);
    EXPECT_EQ(wrapper.GetPacketDuration(), 0u);
    EXPECT_EQ(wrapper.GetPrefill(), 0);
    EXPECT_TRUE(wrapper.GetHeader().IsEmpty());
    // The test holds the one reference to the data, so a count of 1 after ProcessBuffer proves
    // that no copy of the pointer remains.
    const AudioBufferDesc buffer = Buffer(64);
    wrapper.ProcessBuffer(buffer);
    EXPECT_EQ(buffer.data.use_count(), 1) << "the wrapper kept nothing of the buffer";
    // Without an inner filter these two calls have no result to check; they only have to return.
    wrapper.Reset();
    wrapper.Stop();
}

TEST(AudioFilterWrapperTest, EveryOperationReachesTheInnerFilterAndAReplacedOneNoLonger) {
    const auto inner = std::make_shared<CountingFilter>();
    controller::CAudioFilterWrapperImpl wrapper(inner);
    const CAudioFormat format(16, 1, 32000);
    EXPECT_TRUE(wrapper.Start({}, &format));
    EXPECT_TRUE(wrapper.IsReady());
    EXPECT_FALSE(wrapper.NeedsData());
    EXPECT_EQ(wrapper.GetPacketCount(), 7);
    EXPECT_EQ(wrapper.GetBuffered(), 3);
    EXPECT_EQ(wrapper.GetPacketDuration(), 20u);
    EXPECT_EQ(wrapper.GetPrefill(), 4);
    wrapper.ProcessBuffer(Buffer(64));
    wrapper.Reset();
    EXPECT_EQ(inner->received, 64u);
    EXPECT_EQ(inner->resets, 1);

    // A buffer of the same size is sent after the inner filter is taken out, so a total that stays
    // at 64 shows that it was not reached.
    wrapper.SetInner(nullptr);
    wrapper.ProcessBuffer(Buffer(64));
    EXPECT_EQ(inner->received, 64u);
    EXPECT_FALSE(wrapper.GetInner());
}

}  // namespace
}  // namespace test
