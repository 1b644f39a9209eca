/*
 * Sends one text from alice's post office to bob over two links, with no played peer in between.
 * The constructor gives bob's recording client its name, key and buddy list before SetUp starts
 * his link; SetUp then sets alice's return route and puts the address of bob's link on his contact
 * entry. The test steps the office by hand until the text is settled, then checks both ends: the
 * call recorded by bob's client and the result stored in alice's history.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "commands/CPostOffice.h"
#include "commands/CTextMaggot.h"
#include "foundation/NetworkAddressText.h"
#include "net/CDispatcher.h"
#include "net/CNetworkDispatcher.h"
#include "net/CRsa.h"
#include "session/CClientNode.h"
#include "tests/commands/ContentSendTest.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/TestKeys.h"

namespace {

// Alice's text reaches bob, a second client signed in on a link of its own whose client node takes it, at the
// address of his link; his answer comes back to the route her request named.
class ContentEndToEndTest : public test::ContentSendTest {
protected:
    ContentEndToEndTest() {
        m_client.SetResult("GetDispatcher", m_runner.Runner());
        m_bobClient.SetResult("GetUsername", std::string("bob"));
        m_bobClient.SetResult("GetNetworkName", std::string("talvik"));
        m_bobClient.SetResult("GetRsa", m_bobKey);
        m_bobClient.SetResult("GetBuddyList", m_bobList);
        m_bobClient.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_bobList->NewBuddy(L"dispatch")));
        m_bobList->Reset(true);
        m_bobList->AddItem(m_alice);
        m_alice->SetPublicKey(test::PublicHalf(*m_config.KeyOf("alice")));
    }
    // The destructor body runs before the members are destroyed, so the link stops while the node
    // and client it was built on still exist. It also runs when an assertion ends SetUp early.
    ~ContentEndToEndTest() override { StopLink(*m_bobLink); }
    void SetUp() override {
        ContentSendTest::SetUp();
        SocketServerStart start = Parameters();
        start.userName = "bob";
        start.subscription = &m_bobNode;
        m_bobLink->SetNetworkName("talvik");
        ASSERT_TRUE(m_bobLink->Start(start));
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        m_bobLink->RestartRlKeepAlive(m_service.UdpLocation());
        AdvanceBy(kCycleMs);
        ASSERT_TRUE(WaitForLink([&] { return m_bobLink->IsUdpReliable(); }));
        m_client.SetResult("GetOwnLocationText", FormatAddress(LinkAddress(), 5, false, true));
        // Bob's address differs from alice's route only in its port, which needs htons because
        // sin_port is held in network byte order.
        sockaddr_in bobAddress = LinkAddress();
        bobAddress.sin_port = htons(m_bobLink->GetUdpPort());
        CNetworkLocation location;
        location.address = bobAddress;
        location.text = FormatAddress(bobAddress, 5, false, true);
        location.rank = 5;
        // Replaces the played peers' locations set by the base constructor, so the text goes to
        // bob's link alone.
        m_bob->SetLocations({location});
    }

    // Declaration order matters: the list is built with the client's address, m_alice comes from
    // the list and the link from the node.
    test::RecordingClient m_bobClient;
    std::shared_ptr<BUDDY_::CBuddyList> m_bobList =
        std::make_shared<BUDDY_::CBuddyList>(&m_bobClient, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_alice = m_bobList->NewBuddy(L"alice");
    CClientNode m_bobNode{&m_bobClient, {}};
    std::shared_ptr<CDispatcher> m_bobLink = m_bobNode.GetDispatcher();
};

TEST_F(ContentEndToEndTest, ATextReachesTheOtherClientOnceAndCountsAsDelivered) {
    CPostOffice office(&m_client);
    const auto text = std::make_shared<CTextMaggot>(Record(), m_bob, L"Hello \"Bob\"", "", std::vector<std::uint8_t>{},
                                                    m_history.Services());
    ASSERT_TRUE(office.Post(text));
    ASSERT_TRUE(CycleUntil([&] {
        office.Step();
        return text->GetState() != IPostage::kPending && office.Count() == 0;
    }));
    EXPECT_EQ(text->GetState(), IPostage::kDelivered);
    ASSERT_EQ(m_bobClient.Calls("OnTextMessageReceived"), 1u);
    const auto received = m_bobClient.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::wstring, std::wstring,
                                               std::uint32_t, std::string, std::string, std::int64_t, std::int64_t,
                                               std::shared_ptr<CCrosslinkMsgDetails>>("OnTextMessageReceived");
    // The sender must be the very entry on bob's own list, not just one of the same name. The uid
    // is "uid-1" because the fake history numbers its items from 1.
    EXPECT_EQ(std::get<0>(received), m_alice);
    EXPECT_EQ(std::get<3>(received), L"Hello \"Bob\"");
    EXPECT_EQ(std::get<6>(received), "uid-1");
    ASSERT_EQ(m_history.SentResults().size(), 1u);
    EXPECT_EQ(m_history.SentResults()[0].item, text->GetStoredItem());
    EXPECT_TRUE(m_history.SentResults()[0].delivered);
}

}  // namespace
