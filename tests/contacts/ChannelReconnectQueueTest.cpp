/*
 * Drives the reconnect queue by hand: a tick is one OnTimer call, so no real time has to pass. The
 * fixture hands out disconnected channels, the queue connects them through the recording client,
 * and the tests read the calls recorded there. They pin down the delay of 30 ticks, the passing
 * over of a channel that has expired, and the effect of Clear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "contacts/CChannel.h"
#include "contacts/CChannelReconnectQueue.h"
#include "tests/support/RecordingClient.h"

namespace {

class ChannelReconnectQueue : public ::testing::Test {
protected:
    std::shared_ptr<BUDDY_::CChannel> MakeChannel(const std::wstring& name) {
        auto channel = std::make_shared<BUDDY_::CChannel>(name, 1, m_lock);
        channel->SetConnected(false);
        return channel;
    }

    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            m_queue.OnTimer();
        }
    }

    test::RecordingClient m_client;
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    BUDDY_::CChannelReconnectQueue m_queue{&m_client};
};

TEST_F(ChannelReconnectQueue, AChannelIsConnectedOnThe30thTickAfterItWasScheduled) {
    // Ticks that pass before Schedule must not count towards the delay: the connect comes on tick
    // 35 of the queue, not on tick 30.
    Tick(5);
    const auto channel = MakeChannel(L"ops");
    m_queue.Schedule(channel);
    Tick(29);
    EXPECT_EQ(m_client.Calls("ConnectChannel"), 0u);
    EXPECT_FALSE(channel->IsConnected());

    Tick(1);
    ASSERT_EQ(m_client.Calls("ConnectChannel"), 1u);
    const auto [item, connect, hash] =
        m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool, std::string>("ConnectChannel");
    EXPECT_EQ(item, channel);
    EXPECT_TRUE(connect);
    EXPECT_TRUE(channel->IsConnected());
    EXPECT_TRUE(channel->IsConnectRequested());
    // Two more full delays bring no second call, so an entry is used up when it fires.
    Tick(60);
    EXPECT_EQ(m_client.Calls("ConnectChannel"), 1u);
}

TEST_F(ChannelReconnectQueue, AChannelThatWentAwayIsSkipped) {
    auto gone = MakeChannel(L"gone");
    const auto kept = MakeChannel(L"kept");
    m_queue.Schedule(gone);
    m_queue.Schedule(kept);
    // This drops the test's only pointer. If the queue owned its channels, the count below would
    // be 2.
    gone.reset();
    Tick(30);
    ASSERT_EQ(m_client.Calls("ConnectChannel"), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool, std::string>("ConnectChannel")),
              kept);
}

TEST_F(ChannelReconnectQueue, ClearingForgetsTheScheduledChannels) {
    const auto channel = MakeChannel(L"ops");
    m_queue.Schedule(channel);
    m_queue.Clear();
    Tick(30);
    EXPECT_EQ(m_client.Calls("ConnectChannel"), 0u);
}

}  // namespace
