#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CLogger.h"
#include "net/CIPWatchDogImplFull.h"
#include "net/CNetworkList.h"
#include "net/CreateIPWatchDog.h"
#include "tests/net/NetworkNamespace.h"
#include "tests/support/VirtualTime.h"

// The adapter list and the address-change watchdog on the real system: a thread of the test enters a network
// namespace of its own, where the test adds and removes interfaces and addresses with the "ip" tool without
// touching the machine's. Creating a namespace needs root; the tests are skipped where it cannot be done.

namespace {

TEST(NetworkNamespace, AdapterListOfTwoAdaptersWithTwoAddressesEach) {
    const bool ran = test::RunWithTwoAdapters([] {
        const CNetworkList list;
        ASSERT_EQ(list.Count(), 4);
        std::set<std::string> records;
        for (int i = 0; i < list.Count(); ++i) {
            const std::string name = list.GetAdapterName(i);
            records.insert(name + " " + list.GetAddressText(i) + " " + list.GetGatewayText(i));
            EXPECT_TRUE(list.HasAddress(i));
            EXPECT_NE(list.GetHardwareAddress(i), 0u);
            // The records of one adapter follow each other and share its hardware address.
            if (i % 2 == 1) {
                EXPECT_EQ(name, list.GetAdapterName(i - 1));
                EXPECT_EQ(list.GetHardwareAddress(i), list.GetHardwareAddress(i - 1));
            }
        }
        EXPECT_EQ(records, (std::set<std::string>{"v0 10.20.0.1 10.20.0.2", "v0 10.20.1.1 10.20.0.2",
                                                  "v1 10.20.0.5 0.0.0.0", "v1 10.20.1.5 0.0.0.0"}));
        EXPECT_TRUE(list.HasEthernet());
        EXPECT_FALSE(list.HasWireless());
    });
    if (!ran) {
        GTEST_SKIP() << "no private network namespace with virtual adapters can be made here";
    }
}

TEST(NetworkNamespace, WatchdogReportsAddedAndRemovedAddresses) {
    const bool ran = test::RunWithTwoAdapters([] {
        CLogger logger;
        auto watchdog = CreateIPWatchDog(&logger);
        EXPECT_FALSE(watchdog->Poll());

        ASSERT_TRUE(test::Ip({"addr", "add", "10.20.2.1/24", "dev", "v1"}));
        EXPECT_TRUE(test::Eventually([&] { return watchdog->Poll(); }));

        ASSERT_TRUE(test::Ip({"addr", "del", "10.20.2.1/24", "dev", "v1"}));
        EXPECT_TRUE(test::Eventually([&] { return watchdog->Poll(); }));
        watchdog->Cancel();
    });
    if (!ran) {
        GTEST_SKIP() << "no private network namespace with virtual adapters can be made here";
    }
}

}  // namespace
