/*
 * Checks the step from a live received voice message to its history item. The fixture builds a
 * channel message with a codec, an author and a header, and the tests feed it packets through
 * Receive. IncomingVoiceDetailsOf supplies what the item is constructed from, and
 * IncomingVoicePacketsOf supplies the packets that TakeFinalPackets later turns into the payload.
 * Each packet is filled with one byte value, so its place in the payload can be recognised.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/IncomingVoiceFromMessage.h"
#include "messaging/CMessageIn.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"

namespace {

using history_test::Record;
using history_test::Records;

// The array form of shared_ptr releases the buffer with delete[]. The memory starts uninitialised,
// so the fill is what gives it known contents.
std::shared_ptr<std::uint8_t[]> Bytes(std::uint8_t fill, std::uint32_t length) {
    std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[length]);
    std::fill_n(bytes.get(), length, fill);
    return bytes;
}

// A live received message of a channel, as the network fills it.
class IncomingVoiceFromMessageTest : public ::testing::Test {
protected:
    IncomingVoiceFromMessageTest() {
        // The members are initialised before this body runs, so m_message already exists here;
        // what happens to it from now on sees the clock at five seconds after 1970.
        m_clock->SetUnixMs(5000);
        m_message->SetCodecName("opus");
        m_message->SetAuthor(L"alice");
        m_message->SetAuthorFullName(L"Alice A");
        // The length in ms that stands in for a packet arriving with a duration of 0.
        m_message->SetPacketDuration(20);
        m_message->SetHeader(AudioHeaderDesc{Bytes(0xAA, 6), 6});
    }

    void Receive(std::uint32_t index, std::uint8_t fill, std::uint32_t length, std::uint32_t duration) {
        m_message->ProcessBuffer(AudioBufferDesc{Bytes(fill, length), length, index, 0, duration, nullptr, nullptr});
    }

    plat::ScopedVirtualClock m_clock;
    // The message takes the client's address and the channel, so both must be declared before it;
    // in the reverse order of destruction the fixture lets go of the message first.
    test::RecordingClient m_client;
    history_test::Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_channel = m_contacts.Make(L"Night", L"Night Shift");
    std::shared_ptr<MESSAGING::CMessageIn> m_message =
        std::make_shared<MESSAGING::CMessageIn>(&m_client, MESSAGING::Services{}, m_channel, nullptr, true);
    // Items keep to the test bodies as local variables, so this lock outlives the items that are
    // given its address.
    THREAD_MISC::CLock m_itemLock;
};

TEST_F(IncomingVoiceFromMessageTest, TheItemTakesTheMessagesDetails) {
    Receive(0, 1, 3, 20);
    CAudioInHistoryItem item(&m_itemLock, history::IncomingVoiceDetailsOf(*m_message));
    EXPECT_EQ(item.GetTime().value, m_message->GetCreated().value);
    // 1970 lies 116444736000000000 steps of 100 ns after 1601, and the clock's 5000 ms add
    // 50,000,000.
    EXPECT_EQ(item.GetTime().value, 116444736050000000ULL);
    EXPECT_EQ(item.GetCodec(), "opus");
    EXPECT_EQ(item.GetContactName(), L"Night");
    EXPECT_EQ(item.GetContactDisplayName(), L"Night Shift");
    EXPECT_EQ(item.GetContactId(), m_channel->GetKey());
    EXPECT_EQ(item.GetAuthorName(), L"alice");
    EXPECT_EQ(item.GetAuthorDisplayName(), L"Alice A");
    EXPECT_TRUE(item.IsChannel());
    EXPECT_EQ(item.GetCrosslinkDetails(), nullptr);
}

// The packets are taken in index order with the header first; a packet that never came leaves no record, and what
// the message receives later does not reach the item.
TEST_F(IncomingVoiceFromMessageTest, TheStoredPacketsBecomeThePayloadHeaderFirst) {
    // Packet 1 arrives before packet 0, and 2 is still absent when the item takes the packets.
    // Packet 0 reports no duration and gets the message's 20 ms.
    Receive(1, 2, 5, 20);
    Receive(0, 1, 3, 0);
    Receive(3, 4, 2, 40);
    CAudioInHistoryItem item(&m_itemLock, history::IncomingVoiceDetailsOf(*m_message));
    item.TakeFinalPackets(history::IncomingVoicePacketsOf(*m_message));
    // Comes after the packets were taken, to show that the item holds its own set: neither its
    // duration nor its payload may change.
    Receive(2, 3, 9, 20);
    // 20 + 20 + 40 for the packets 0, 1 and 3; the header counts as 0, and the gap at index 2 adds
    // nothing.
    EXPECT_EQ(item.GetDuration(), 80u);

    const AudioPayload payload = item.GetAudioPayload();
    // The data alone is 6 + 3 + 5 + 2 = 16 bytes; the other 16 come from the form of the payload.
    EXPECT_EQ(payload.size, 6u + 3 + 5 + 2 + 16);
    const std::vector<Record> records = Records(payload);
    ASSERT_EQ(records.size(), 4u);
    const std::uint32_t lengths[] = {6, 3, 5, 2};
    const std::uint32_t durations[] = {0, 20, 20, 40};
    const std::uint8_t fills[] = {0xAA, 1, 2, 4};
    for (std::size_t n = 0; n < records.size(); ++n) {
        // The three tables run in step: header, then packets 0, 1 and 3. The fill tells which
        // packet a record came from, even where lengths or durations would agree.
        EXPECT_EQ(records[n].length, lengths[n]) << n;
        EXPECT_EQ(records[n].durationMs, durations[n]) << n;
        EXPECT_EQ(records[n].fill, fills[n]) << n;
    }
}

// A message without a header or packets still gives the header's record, empty, and nothing to store.
TEST_F(IncomingVoiceFromMessageTest, AMessageWithoutPacketsGivesAnEmptyHeaderAlone) {
    // Replaces the header set by the constructor, and no packet is received.
    m_message->SetHeader(AudioHeaderDesc{});
    const IncomingVoicePackets packets = history::IncomingVoicePacketsOf(*m_message);
    EXPECT_EQ(packets.header.length, 0u);
    EXPECT_TRUE(packets.packets.empty());
}

}  // namespace
