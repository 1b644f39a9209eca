#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/CPortBinding.h"
#include "net/CUpnpThread.h"
#include "tests/net/NetworkNamespace.h"
#include "tests/net/ScriptedUpnpClient.h"
#include "tests/support/RecordingSubscription.h"

// The mapping worker over the adapters of a private network namespace (v0: 10.20.0.1 and 10.20.1.1 behind
// 10.20.0.2; v1: 10.20.0.5 and 10.20.1.5 without a gateway), with a client that maps what the test says.

namespace {

constexpr std::uint16_t kPort = 40123;
constexpr const char* kSkip = "no private network namespace with virtual adapters can be made here";

// The worker's reports, kept beside the client's record.
struct Reports {
    std::vector<CPortBinding> reported;
    int count = 0;
};

class ReportedSubscription : public test::RecordingSubscription {
public:
    ReportedSubscription(test::UpnpRecord& record, Reports& reports) : m_record(record), m_reports(reports) {}
    void SetPortMappings(const std::vector<CPortBinding>& bindings) override {
        {
            const std::lock_guard lock(m_record.mutex);
            m_reports.reported = bindings;
            ++m_reports.count;
        }
        m_record.signal.Changed();
    }

private:
    test::UpnpRecord& m_record;
    Reports& m_reports;
};

bool ClientGone(test::UpnpRecord& record) {
    return record.WaitUntil([&] { return record.clientGone; });
}

TEST(UpnpThread, MapsEveryAdapterWithAnAddressAndReportsTheBindings) {
    test::UpnpRecord record;
    Reports reports;
    const bool ran = test::RunWithTwoAdapters([&] {
        ReportedSubscription subscription(record, reports);
        {
            const CUpnpThread thread(std::make_shared<test::ScriptedUpnpClient>(record, false), &subscription, kPort);
            ASSERT_TRUE(record.WaitUntil([&] { return reports.count == 1; }));
        }
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(std::set<std::string>(record.mapped.begin(), record.mapped.end()),
                  (std::set<std::string>{"10.20.0.1 10.20.0.2", "10.20.1.1 10.20.0.2", "10.20.0.5 0.0.0.0",
                                         "10.20.1.5 0.0.0.0"}));
        ASSERT_EQ(reports.reported.size(), 1u);
        const CPortBinding& binding = reports.reported[0];
        EXPECT_EQ(binding.localAddress, "10.20.0.1");
        EXPECT_EQ(binding.location.text, "5.6.7.8:40124");
        EXPECT_EQ(binding.location.address.sin_family, AF_INET);
        EXPECT_EQ(ntohs(binding.location.address.sin_port), kPort + 1);
        EXPECT_EQ(binding.location.address.sin_addr.s_addr, inet_addr("5.6.7.8"));
        EXPECT_EQ(binding.location.rank, 20);
        EXPECT_FALSE(binding.location.tcp);
        EXPECT_FALSE(binding.location.relayed);
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

TEST(UpnpThread, NoMappingReportsNothing) {
    test::UpnpRecord record;
    Reports reports;
    const bool ran = test::RunWithTwoAdapters([&] {
        ReportedSubscription subscription(record, reports);
        test::Ip({"addr", "del", "10.20.0.1/24", "dev", "v0"});
        const CUpnpThread thread(std::make_shared<test::ScriptedUpnpClient>(record, false), &subscription, kPort);
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.mapped.size(), 3u);
        EXPECT_EQ(reports.count, 0);
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

TEST(UpnpThread, WithoutClientOrSubscriptionNothingRuns) {
    test::UpnpRecord record;
    Reports reports;
    ReportedSubscription subscription(record, reports);
    const auto client = std::make_shared<test::ScriptedUpnpClient>(record, true);
    {
        const CUpnpThread withoutSubscription(client, nullptr, kPort);
        const CUpnpThread withoutClient(nullptr, &subscription, kPort);
        // A worker would hold a copy of the client from before the constructor returned until it ended, and the
        // held client keeps it from ending; nothing else keeps one.
        EXPECT_EQ(client.use_count(), 1);
    }
    EXPECT_TRUE(record.mapped.empty());
}

// Stopping while the worker discovers: the worker finishes its mapping but reports nothing and touches neither
// the stopped object nor the subscription, which is already gone.
TEST(UpnpThread, StopDuringDiscoveryReportsNothing) {
    test::UpnpRecord record;
    Reports reports;
    const bool ran = test::RunWithTwoAdapters([&] {
        auto subscription = std::make_unique<ReportedSubscription>(record, reports);
        auto thread = std::make_unique<CUpnpThread>(std::make_shared<test::ScriptedUpnpClient>(record, true),
                                                    subscription.get(), kPort);
        ASSERT_TRUE(record.WaitUntil([&] { return !record.mapped.empty(); }));
        thread.reset();
        subscription.reset();
        record.Release();
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.mapped.size(), 4u);
        EXPECT_EQ(reports.count, 0);
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

}  // namespace
