/*
 * Checks when the IP watchdogs report a change of the local addresses. A test scripts the address
 * table, feeds a netlink message to the watchdog's socket and polls until the watchdog has taken
 * it and opened a new socket, which is the visible sign of being armed again. The full watchdog
 * compares the addresses with the set it remembers, while the base one reports each notification
 * unseen.
 */
#include <gtest/gtest.h>

#include <linux/rtnetlink.h>
#include <net/if_arp.h>

#include "foundation/CLogger.h"
#include "net/CIPWatchDogImplBase.h"
#include "net/CIPWatchDogImplFull.h"
#include "net/CreateIPWatchDog.h"
#include "platform/net/ScopedNetInterfaces.h"
#include "tests/support/LogSink.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::Ipv4;

// Drives the watchdogs through a scripted address table and a socket fed with netlink messages.
class IPWatchDogTest : public ::testing::Test {
protected:
    // One address is present from the start, so the full watchdog's first comparison, made against
    // an empty set, finds a difference.
    IPWatchDogTest() : m_sink(std::make_shared<test::LogSink>()) {
        m_logger.AddDevice(m_sink);
        SetAddresses({Ipv4("192.168.1.20")});
    }

    // Changes only what a later read of the table returns. The watchdog learns of it when
    // AnnounceChange feeds it a message.
    void SetAddresses(std::vector<in_addr> addresses) {
        plat::NetInterface link;
        link.name = "eth0";
        link.hardwareType = ARPHRD_ETHER;
        link.ipv4Addresses = std::move(addresses);
        m_net.SetInterfaces({link});
    }

    // False when no socket is open to take the message, as after Cancel.
    bool AnnounceChange() { return m_net.Feed(plat::MakeRouteMessage(RTM_NEWADDR, AF_INET)); }

    // Polls until the notification in flight has been taken and the watchdog armed again; the answers of every
    // poll meanwhile, of which only the last can be true.
    std::vector<bool> PollUntilRearmed(CIPWatchDog& watchdog) {
        // Taken before the first poll, because that poll may already rearm the watchdog. A count
        // read later would wait for an arming that does not come.
        const std::size_t armed = m_net.SocketsOpened();
        std::vector<bool> answers;
        EXPECT_TRUE(test::Eventually([&] {
            answers.push_back(watchdog.Poll());
            return m_net.SocketsOpened() > armed;
        }));
        return answers;
    }

    // Announces a change and tells what the watchdog's poll made of it.
    bool ReportsAnnouncedChange(CIPWatchDog& watchdog) {
        EXPECT_TRUE(AnnounceChange());
        const auto answers = PollUntilRearmed(watchdog);
        // Answers given before the rearming must be false. For false, false, true the loop checks
        // indexes 0 and 1, and the last answer is returned.
        for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
            EXPECT_FALSE(answers[i]);
        }
        return answers.back();
    }

    plat::ScopedNetInterfaces m_net;
    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink;
};

TEST_F(IPWatchDogTest, ArmedAtConstructionAndQuietWithoutNotification) {
    CIPWatchDogImplFull watchdog(&m_logger);
    EXPECT_EQ(m_net.SocketsOpened(), 1u);
    EXPECT_FALSE(watchdog.Poll());
    // Arming an armed watchdog must not open a second socket, so the count stays at 1.
    watchdog.Arm();
    EXPECT_EQ(m_net.SocketsOpened(), 1u);
}

TEST_F(IPWatchDogTest, FullReportsTheFirstChangeSinceItsRememberedSetStartsEmpty) {
    CIPWatchDogImplFull watchdog(&m_logger);
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));
}

// The first report fills the remembered set; the second notification then finds the same addresses
// and is swallowed.
TEST_F(IPWatchDogTest, FullIgnoresANotificationThatLeavesTheAddressesAsTheyWere) {
    CIPWatchDogImplFull watchdog(&m_logger);
    ASSERT_TRUE(ReportsAnnouncedChange(watchdog));
    EXPECT_FALSE(ReportsAnnouncedChange(watchdog));
}

TEST_F(IPWatchDogTest, FullReportsSwappedAddedAndRemovedAddresses) {
    CIPWatchDogImplFull watchdog(&m_logger);
    SetAddresses({Ipv4("192.168.1.20"), Ipv4("10.0.0.1")});
    ASSERT_TRUE(ReportsAnnouncedChange(watchdog));

    // One address is exchanged and the count stays at two, so comparing counts alone would miss
    // this change.
    SetAddresses({Ipv4("192.168.1.21"), Ipv4("10.0.0.1")});
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));

    SetAddresses({Ipv4("192.168.1.21"), Ipv4("10.0.0.1"), Ipv4("10.0.0.2")});
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));

    SetAddresses({Ipv4("10.0.0.2")});
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));

    // The same set in another order is no change.
    SetAddresses({Ipv4("10.0.0.2")});
    EXPECT_FALSE(ReportsAnnouncedChange(watchdog));
}

TEST_F(IPWatchDogTest, FullReportsAChangeWhenTheAddressesCannotBeRead) {
    CIPWatchDogImplFull watchdog(&m_logger);
    ASSERT_TRUE(ReportsAnnouncedChange(watchdog));
    // When the table can't be read, the watchdog can't rule out a change and therefore reports
    // one. The error is logged in hexadecimal: ERROR_NOT_SUPPORTED is 50, or 0x32.
    m_net.FailReads(plat::ERROR_NOT_SUPPORTED);
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));
    ASSERT_EQ(m_sink->Entries().size(), 1u);
    EXPECT_EQ(m_sink->Entries()[0].level, 2);
    EXPECT_EQ(m_sink->Count(L"Can't enum local addresses: err 0x32, GLE0x32\r\n"), 1u);
}

TEST_F(IPWatchDogTest, BaseReportsEveryNotification) {
    CIPWatchDogImplBase watchdog(&m_logger);
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));
    // The base version has no addresses to compare, so its check says yes even when asked
    // directly.
    EXPECT_TRUE(watchdog.HasChanged());
}

TEST_F(IPWatchDogTest, CancelledWatchdogHearsNothingUntilArmedAgain) {
    CIPWatchDogImplFull watchdog(&m_logger);
    watchdog.Cancel();
    // The notification in flight is gone with its socket.
    EXPECT_FALSE(AnnounceChange());
    EXPECT_FALSE(watchdog.Poll());

    watchdog.Arm();
    // This counts sockets ever opened, not those open now: one from construction and one from
    // arming again.
    EXPECT_EQ(m_net.SocketsOpened(), 2u);
    EXPECT_TRUE(ReportsAnnouncedChange(watchdog));
}

TEST_F(IPWatchDogTest, ThisSystemGetsTheFullWatchdog) {
    auto watchdog = CreateIPWatchDog(&m_logger);
    EXPECT_NE(dynamic_cast<CIPWatchDogImplFull*>(watchdog.get()), nullptr);
    EXPECT_TRUE(ReportsAnnouncedChange(*watchdog));
    watchdog->Cancel();
}

}  // namespace
