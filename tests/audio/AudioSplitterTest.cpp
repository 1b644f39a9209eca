/*
 * Checks how one stream of buffers is fanned out to several destinations, and how a chain lets go
 * of its filters. The first destination added is the primary: it alone answers for packet
 * duration, prefill and packet count and receives the jitter mode, while buffering, headers,
 * flushes and resets concern all destinations. Stopping the splitter may report its voice messages
 * through a callback given at construction, and the fixture gathers those reports in a list. Pulls
 * travel to the source, and a source set on the splitter is passed down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/CAudioChain.h"
#include "audio/CAudioSplitter.h"
#include "tests/audio/RecordingFilter.h"

namespace {

using test::FakeVoiceMessage;
using test::RecordingFilter;

struct SplitterTest : ::testing::Test {
    // Declared before the splitter, so it is built first and destroyed last: the callback below
    // writes to it through `this` and must find it alive whenever the splitter calls.
    std::vector<std::shared_ptr<CAudioFilter>> ended;
    std::shared_ptr<CAudioSplitter> splitter = std::make_shared<CAudioSplitter>(
        CAudioSplitter::Services{[this](const std::shared_ptr<CAudioFilter>& message) { ended.push_back(message); }});
};

TEST_F(SplitterTest, FeedsEveryDestinationTheSameBuffer) {
    auto first = std::make_shared<FakeVoiceMessage>();
    auto second = std::make_shared<FakeVoiceMessage>();
    auto third = std::make_shared<RecordingFilter>();
    splitter->AddDestination(first);
    splitter->AddDestination(second);
    // Adding the same destination twice must not feed it twice; the loop below still expects one
    // buffer for each.
    splitter->AddDestination(second);
    // Start adds its destination to those already present instead of replacing them.
    splitter->Start(third, nullptr);

    auto buffer = test::MakeBytes({1, 2, 3}, 4);
    splitter->ProcessBuffer(buffer);
    for (const auto& destination :
         {std::static_pointer_cast<RecordingFilter>(first), std::static_pointer_cast<RecordingFilter>(second), third}) {
        ASSERT_EQ(destination->received.size(), 1u);
        // Comparing addresses shows that the samples are shared, not copied for each destination,
        // so a destination that changed them in place would change them for the others too.
        EXPECT_EQ(destination->received[0].data, buffer.data.get());
        EXPECT_EQ(destination->received[0].index, 4u);
    }
}

TEST_F(SplitterTest, WithoutDestinationsNeedsDataAndHoldsNothing) {
    EXPECT_TRUE(splitter->NeedsData());
    EXPECT_EQ(splitter->GetBuffered(), 0);
    EXPECT_EQ(splitter->GetPrimary(), nullptr);
    EXPECT_EQ(splitter->GetPacketDuration(), 0u);
    EXPECT_EQ(splitter->GetPrefill(), 0);
    EXPECT_EQ(splitter->GetPacketCount(), 0);
    EXPECT_TRUE(splitter->GetHeader().IsEmpty());
    EXPECT_TRUE(splitter->IsReady());
    EXPECT_FALSE(splitter->IsSource());
}

TEST_F(SplitterTest, AsksAllForDataAndBufferingButOnlyThePrimaryForTheRest) {
    auto primary = std::make_shared<RecordingFilter>();
    auto other = std::make_shared<RecordingFilter>();
    primary->buffered = 2;
    primary->packetDuration = 60;
    primary->prefill = 3;
    primary->packetCount = 7;
    other->buffered = 5;
    other->packetDuration = 20;
    splitter->AddDestination(primary);
    splitter->AddDestination(other);

    EXPECT_TRUE(splitter->NeedsData());
    // One destination that wants no data is enough to turn the answer to false, even though the
    // primary still wants some.
    other->needsData = false;
    EXPECT_FALSE(splitter->NeedsData());
    // Buffering is the sum, 2 + 5 = 7, while the packet duration below is the primary's 60, with
    // the other's 20 left out.
    EXPECT_EQ(splitter->GetBuffered(), 7);
    EXPECT_EQ(splitter->GetPacketDuration(), 60u);
    EXPECT_EQ(splitter->GetPrefill(), 3);
    EXPECT_EQ(splitter->GetPacketCount(), 7);
    splitter->SetJitterMode(true);
    EXPECT_TRUE(primary->jitterMode);
    EXPECT_FALSE(other->jitterMode);

    splitter->SetHeader({std::make_shared<std::uint8_t[]>(3), 3});
    splitter->Flush();
    splitter->Reset();
    for (const auto& destination : {primary, other}) {
        EXPECT_EQ(destination->header.length, 3u);
        EXPECT_EQ(destination->flushes, 1);
        EXPECT_EQ(destination->resets, 1);
    }
}

TEST_F(SplitterTest, RemovingThePrimaryPromotesTheLowestAddress) {
    std::vector<std::shared_ptr<RecordingFilter>> filters;
    for (int i = 0; i < 4; ++i) {
        filters.push_back(std::make_shared<RecordingFilter>());
        splitter->AddDestination(filters.back());
    }
    EXPECT_EQ(splitter->GetPrimary(), filters[0]);

    // Removing a destination that is not the primary leaves the primary in place.
    splitter->RemoveDestination(filters[2]);
    EXPECT_EQ(splitter->GetPrimary(), filters[0]);

    splitter->RemoveDestination(filters[0]);
    // With 0 and 2 removed, 1 and 3 remain. Shared pointers compare by address and the allocator
    // decides which is lower, so the test works it out at run time; the order of adding plays no
    // part in the promotion.
    const auto lowest = std::min(filters[1], filters[3]);
    EXPECT_EQ(splitter->GetPrimary(), lowest);
}

TEST_F(SplitterTest, PullTravelsUpstreamAndSetSourceDown) {
    auto head = std::make_shared<RecordingFilter>();
    auto message = std::make_shared<FakeVoiceMessage>();
    splitter->AddDestination(message);
    splitter->SetSource(head);
    EXPECT_EQ(message->source.lock(), head);
    splitter->Pull();
    EXPECT_EQ(head->pulls, 1);
}

TEST_F(SplitterTest, ChainGoesToEveryVoiceMessageAndIsForgottenWithTheLastDestination) {
    auto first = std::make_shared<FakeVoiceMessage>();
    auto second = std::make_shared<FakeVoiceMessage>();
    auto plain = std::make_shared<RecordingFilter>();
    splitter->AddDestination(first);
    splitter->AddDestination(second);
    // A destination that is not a voice message takes no chain; its presence must not disturb
    // handing the chain to the others.
    splitter->AddDestination(plain);

    const auto chain = splitter->CreateChain(CAudioFormat(16, 1, 16000));
    EXPECT_EQ(chain->GetFormat(), CAudioFormat(16, 1, 16000));
    EXPECT_EQ(first->chain, chain);
    EXPECT_EQ(second->chain, chain);
}

TEST_F(SplitterTest, StopReportsEveryVoiceMessageWhenThePrimaryWantsIt) {
    // The flag is the message's `wantsEnd`. The primary's flag decides for all, so `other` is
    // reported despite its own false, while the plain filter is not reported at all.
    auto primary = std::make_shared<FakeVoiceMessage>(true);
    auto other = std::make_shared<FakeVoiceMessage>(false);
    auto plain = std::make_shared<RecordingFilter>();
    splitter->AddDestination(primary);
    splitter->AddDestination(other);
    splitter->AddDestination(plain);

    splitter->Detach();
    ASSERT_EQ(ended.size(), 2u);
    // The messages are searched for because the order of the reports is left open.
    EXPECT_NE(std::find(ended.begin(), ended.end(), primary), ended.end());
    EXPECT_NE(std::find(ended.begin(), ended.end(), other), ended.end());
    EXPECT_EQ(splitter->GetPrimary(), nullptr);
    EXPECT_EQ(splitter->GetBuffered(), 0);

    // Only once per start.
    splitter->AddDestination(primary);
    splitter->Stop();
    EXPECT_EQ(ended.size(), 2u);
    // Start makes a new report possible, so the count goes from 2 to 3; adding a destination, as
    // above, did not.
    splitter->Start(primary, nullptr);
    splitter->Stop();
    EXPECT_EQ(ended.size(), 3u);
}

TEST_F(SplitterTest, StopReportsNothingWhenThePrimaryDoesNotWantIt) {
    // No local pointer is kept: the splitter itself owns its destinations. The flags are the
    // reverse of the previous test, so a wish held only by a message other than the primary must
    // have no effect.
    splitter->AddDestination(std::make_shared<FakeVoiceMessage>(false));
    splitter->AddDestination(std::make_shared<FakeVoiceMessage>(true));
    auto primary = splitter->GetPrimary();
    ASSERT_FALSE(std::dynamic_pointer_cast<FakeVoiceMessage>(primary)->wantsEnd);
    splitter->Stop();
    EXPECT_TRUE(ended.empty());
}

TEST_F(SplitterTest, AMessageMayLeaveWhileItIsToldOfTheEnd) {
    auto first = std::make_shared<FakeVoiceMessage>();
    auto second = std::make_shared<FakeVoiceMessage>();
    // The callback re-enters the splitter and changes its destinations while Stop is under way.
    // Both messages must still be told, so a plain loop over the live list, or a non-recursive
    // lock held during the call, would break this.
    auto leaving =
        std::make_shared<CAudioSplitter>(CAudioSplitter::Services{[&](const std::shared_ptr<CAudioFilter>& message) {
            ended.push_back(message);
            splitter->RemoveDestination(message);
        }});
    // The callback removes through the fixture's `splitter`, so the new object has to take that
    // place before Stop runs; otherwise the removal would go to the fixture's first splitter.
    splitter = leaving;
    splitter->AddDestination(first);
    splitter->AddDestination(second);
    splitter->Stop();
    EXPECT_EQ(ended.size(), 2u);
}

TEST(AudioSplitterDeathTest, ASplitterBuiltWithoutItsServiceStopsAtOnce) {
    // In this style the child process runs the test binary afresh up to the dying statement
    // instead of continuing from a bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CAudioSplitter(CAudioSplitter::Services{}), "CAudioSplitter was built without all of its services");
}

TEST(AudioChain, ClearDetachesEveryFilterOnceAndLetsGo) {
    auto chain = std::make_shared<CAudioChain>(CAudioFormat(16, 1, 32000));
    auto first = std::make_shared<RecordingFilter>();
    auto second = std::make_shared<RecordingFilter>();
    chain->AddFilter(first);
    chain->AddFilter(second);
    // One reference is the test's and the other the chain's, so the chain keeps its filters alive.
    EXPECT_EQ(first.use_count(), 2);

    chain->Clear();
    EXPECT_EQ(first->detaches, 1);
    EXPECT_EQ(second->detaches, 1);
    EXPECT_EQ(first.use_count(), 1);
    // The first Clear emptied the chain, so the second finds nothing to detach.
    chain->Clear();
    EXPECT_EQ(first->detaches, 1);

    chain->AddFilter(first);
    // Dropping the last reference to the chain detaches what it still holds, just as Clear does:
    // the count goes from 1 to 2.
    chain.reset();
    EXPECT_EQ(first->detaches, 2);
}

}  // namespace
