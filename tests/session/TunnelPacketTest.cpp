/*
 * Feeds single media packets into CClientNode::OnTunnelPacket and checks which of them reach a
 * message, open one, are held early or are dropped. A packet goes by its id to a known message,
 * else to the tunnel announced under that id, else to the early holder, and its source decides
 * whether it is accepted at all. The faked messages and history write what happens to them into
 * one shared journal, which the tests read as text entries together with the burst's own counters.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/FakeVoice.h"
#include "tests/support/RecordingClient.h"

namespace {

// A text that does not parse fails the test but does not stop it, and the location is returned as
// the parser left it.
CNetworkLocation Location(const std::string& text) {
    CNetworkLocation location;
    EXPECT_TRUE(net::ParseNumericLocation(location, text)) << text;
    return location;
}

// The first member marks a packet as coming from the service, so the address is left empty. Direct
// sources in the tests pass false with an address.
const MediaSource kFromService{true, {}};

// The node's media path with the voice side faked; packets are handed over as the link hands them.
class TunnelPacketTest : public ::testing::Test {
protected:
    TunnelPacketTest() {
        m_list->Reset(true);
        m_list->AddItem(m_bob);
        m_client.SetResult("GetBuddyList", m_list);
    }

    void Packet(const std::string& id, const std::string& index, const std::string& payload = "voice",
                const MediaSource& source = kFromService) {
        const auto bytes = MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
        // The 20 is passed along with each packet and comes back as the last number of a
        // "ProcessBuffer" entry.
        m_node.OnTunnelPacket(id, index, bytes, payload.size(), 20, source);
    }
    std::size_t Journaled(const std::string& entry) const { return m_journal->Count(entry); }

    test::RecordingClient m_client;
    // Order of declaration matters below: the fakes share the journal, the list uses the client
    // and makes m_bob, and the node takes the fakes, so it comes last.
    std::shared_ptr<test::Journal> m_journal = std::make_shared<test::Journal>();
    std::shared_ptr<test::FakeVoiceMessages> m_messages = std::make_shared<test::FakeVoiceMessages>(m_journal);
    std::shared_ptr<test::FakeVoiceHistory> m_history = std::make_shared<test::FakeVoiceHistory>(m_journal);
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    CClientNode m_node{&m_client, test::VoiceNodeServices(m_messages, m_history)};
};

TEST_F(TunnelPacketTest, APacketIndexIsDigitsOnly) {
    m_messages->AddMessage(m_bob, "7", false);
    // 4294967296 is 2 to the power of 32, one more than a 32-bit index can hold. 4294967295 is the
    // largest index and is accepted further down.
    for (const char* index : {"12 ", "12a", " 12", "-1", "+1", "", "4294967296", "0x1"}) {
        SCOPED_TRACE(index);
        Packet("7", index);
    }
    EXPECT_TRUE(m_journal->Entries().empty());
    Packet("7", "4294967295");
    EXPECT_EQ(Journaled("ProcessBuffer 4294967295 voice 20"), 1u);
}

TEST_F(TunnelPacketTest, AFarPacketEndsTheTunnelsBurstAndIsDropped) {
    const auto tunnel = m_messages->AddTunnel(m_bob, "7");
    // The first packet fixes the base at 1000. 1499 is 499 past it and is stored, and 999 lies
    // before it and is not, so the count is 2. 1500 is 500 past the base and ends the burst.
    Packet("7", "1000");
    const auto burst = tunnel->Current();
    EXPECT_EQ(burst->base, 1000u);
    Packet("7", "1499");
    Packet("7", "999");
    EXPECT_EQ(burst->stored, 2u) << "a packet before the base is refused";
    EXPECT_EQ(m_client.Calls("OnMessageInTunnelStart"), 0u);
    Packet("7", "1500");
    EXPECT_EQ(Journaled("ProcessBuffer 1500 voice 20"), 0u);
    EXPECT_EQ(Journaled("RenewInTunnel "), 1u);
    EXPECT_EQ((m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageIn>, std::string, bool>("OnMessageInTunnelStart")),
              std::make_tuple(burst->GetMessageIn(), std::string(), false));
    // The log names the base 1000 as the number that was followed, not 1499, the last packet
    // stored.
    EXPECT_EQ(m_client.Log().Count(L"Tunnel msg 7: unexpected packet 1500 following 1000; start new message"), 1u);
}

TEST_F(TunnelPacketTest, AnUnknownIdOpensTheMessageOfItsTunnel) {
    const auto tunnel = m_messages->AddTunnel(m_bob, "9");
    Packet("9", "3");
    EXPECT_EQ(Journaled("CreateFromTunnel 9 3"), 1u);
    EXPECT_EQ(tunnel->Current()->stored, 1u);
    Packet("9", "4");
    EXPECT_EQ(Journaled("CreateFromTunnel 9 4"), 0u) << "the message is registered now";
    EXPECT_EQ(tunnel->Current()->stored, 2u);
}

TEST_F(TunnelPacketTest, AStrangersPacketForATunnelsIdOpensNothing) {
    const auto tunnel = m_messages->AddTunnel(m_bob, "9");
    const MediaSource stranger{false, Location("UDP 127.0.0.5:4000").address};
    const MediaSource bob{false, Location("UDP 127.0.0.6:4000").address};
    m_bob->SetLocations({Location("UDP 127.0.0.6:4000 30")});
    Packet("9", "3", "forged", stranger);
    EXPECT_EQ(Journaled("CreateFromTunnel 9 3"), 0u);
    EXPECT_FALSE(m_messages->FindMessage("9"));
    // Had the forged packet 3 been counted, the base would be 3; it is bob's packet 4 that sets
    // it.
    EXPECT_FALSE(tunnel->Current()->hasBase) << "the stranger fixed no base number";
    Packet("9", "4", "direct", bob);
    EXPECT_EQ(Journaled("CreateFromTunnel 9 4"), 1u);
    EXPECT_EQ(Journaled("ProcessBuffer 4 direct 20"), 1u);
    EXPECT_EQ(tunnel->Current()->base, 4u);
}

TEST_F(TunnelPacketTest, MediaWithoutAMessageGoesOnlyFromTheServiceToACappedEarlyHolder) {
    MediaSource stranger{false, Location("UDP 127.0.0.5:4000").address};
    Packet("11", "1", "early", stranger);
    EXPECT_EQ(Journaled("HoldEarlyPacket refused 11"), 0u);
    // There is room for one packet, so the service's first is held and its second refused. The
    // single "11 1" entry also shows that the stranger's packet of the same number was not held.
    m_messages->SetEarlyRoom(1);
    Packet("11", "1", "early");
    Packet("11", "2", "early");
    EXPECT_EQ(Journaled("HoldEarlyPacket 11 1"), 1u);
    EXPECT_EQ(Journaled("HoldEarlyPacket refused 11"), 1u);
}

TEST_F(TunnelPacketTest, MediaOfAKnownMessageComesFromTheServiceOrItsSender) {
    m_messages->AddMessage(m_bob, "7", false);
    const MediaSource stranger{false, Location("UDP 127.0.0.5:4000").address};
    const MediaSource bob{false, Location("UDP 127.0.0.6:4000").address};
    Packet("7", "1", "forged", stranger);
    Packet("7", "2", "direct", bob);
    // Bob's own packet is refused too as long as his contact has no location. After SetLocations
    // the same packet 2 from the same address is accepted.
    EXPECT_TRUE(m_journal->Entries().empty());
    m_bob->SetLocations({Location("UDP 127.0.0.6:4000 30")});
    Packet("7", "2", "direct", bob);
    EXPECT_EQ(Journaled("ProcessBuffer 2 direct 20"), 1u);
    Packet("7", "1", "forged", stranger);
    EXPECT_EQ(Journaled("ProcessBuffer 1 forged 20"), 0u);
}

TEST_F(TunnelPacketTest, OnlyAPacketWithVoiceStartsAHistoryRecord) {
    const auto message = m_messages->AddMessage(m_bob, "7", false);
    Packet("7", "1", "");
    // The two spaces in the entry enclose the empty payload: the packet is still processed, but it
    // starts no record.
    EXPECT_EQ(Journaled("ProcessBuffer 1  20"), 1u);
    EXPECT_EQ(Journaled("BeginInMessage"), 0u);
    Packet("7", "2");
    Packet("7", "3");
    EXPECT_EQ(Journaled("BeginInMessage"), 1u);
    EXPECT_TRUE(message->GetHistoryItem());
}

TEST_F(TunnelPacketTest, APeersLocationIsItsReliableAddress) {
    sockaddr_in address{};
    EXPECT_FALSE(m_node.OnPeerLocation("", address));
    EXPECT_FALSE(m_node.OnPeerLocation("carol", address));
    EXPECT_FALSE(m_node.OnPeerLocation("bob", address)) << "no location yet";
    // Of the two locations the one with rank 30 is returned and not the one with rank 3, although
    // that one comes first.
    m_bob->SetLocations({Location("UDP 127.0.0.6:4000 3"), Location("UDP 127.0.0.7:4000 30")});
    ASSERT_TRUE(m_node.OnPeerLocation("bob", address));
    EXPECT_EQ(address.sin_addr.s_addr, inet_addr("127.0.0.7"));
    EXPECT_EQ(ntohs(address.sin_port), 4000);
}

}  // namespace
