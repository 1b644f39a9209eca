#include <gtest/gtest.h>

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CLogger.h"
#include "net/CIPWatchDogImplFull.h"
#include "net/CNetworkList.h"
#include "net/CreateIPWatchDog.h"
#include "tests/support/VirtualTime.h"

extern char** environ;

// The adapter list and the address-change watchdog on the real system: a thread of the test enters a network
// namespace of its own, where the test adds and removes interfaces and addresses with the "ip" tool without
// touching the machine's. Creating a namespace needs root; the tests are skipped where it cannot be done.

namespace {

// Runs "ip" with `arguments` in the calling thread's network namespace; true when it succeeded.
bool Ip(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "ip");
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two linked virtual Ethernet adapters, v0 (10.20.0.1 and 10.20.1.1, default route through 10.20.0.2) and v1
// (10.20.0.5 and 10.20.1.5).
bool MakeAdapters() {
    return Ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
           Ip({"addr", "add", "10.20.0.1/24", "dev", "v0"}) && Ip({"addr", "add", "10.20.1.1/24", "dev", "v0"}) &&
           Ip({"addr", "add", "10.20.0.5/24", "dev", "v1"}) && Ip({"addr", "add", "10.20.1.5/24", "dev", "v1"}) &&
           Ip({"link", "set", "v0", "up"}) && Ip({"link", "set", "v1", "up"}) &&
           Ip({"route", "add", "default", "via", "10.20.0.2", "dev", "v0"});
}

// Runs `body` on a thread that lives in a fresh network namespace with the two adapters; false, without running
// it, when the namespace or the adapters cannot be made here.
bool RunWithTwoAdapters(const std::function<void()>& body) {
    bool ran = false;
    std::thread([&] {
        if (unshare(CLONE_NEWNET) != 0 || !MakeAdapters()) {
            return;
        }
        ran = true;
        body();
    }).join();
    return ran;
}

TEST(NetworkNamespace, AdapterListOfTwoAdaptersWithTwoAddressesEach) {
    const bool ran = RunWithTwoAdapters([] {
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
    const bool ran = RunWithTwoAdapters([] {
        CLogger logger;
        auto watchdog = CreateIPWatchDog(&logger);
        EXPECT_FALSE(watchdog->Poll());

        ASSERT_TRUE(Ip({"addr", "add", "10.20.2.1/24", "dev", "v1"}));
        EXPECT_TRUE(test::Eventually([&] { return watchdog->Poll(); }));

        ASSERT_TRUE(Ip({"addr", "del", "10.20.2.1/24", "dev", "v1"}));
        EXPECT_TRUE(test::Eventually([&] { return watchdog->Poll(); }));
        watchdog->Cancel();
    });
    if (!ran) {
        GTEST_SKIP() << "no private network namespace with virtual adapters can be made here";
    }
}

}  // namespace
