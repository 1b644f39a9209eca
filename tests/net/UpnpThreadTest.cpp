#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/CPortBinding.h"
#include "net/CUpnpThread.h"
#include "net/IUpnpClient.h"
#include "tests/net/NetworkNamespace.h"
#include "tests/support/ChangeSignal.h"
#include "tests/support/RecordingSubscription.h"

// The mapping worker over the adapters of a private network namespace (v0: 10.20.0.1 and 10.20.1.1 behind
// 10.20.0.2; v1: 10.20.0.5 and 10.20.1.5 without a gateway), with a client that maps what the test says.

namespace {

constexpr std::uint16_t kPort = 40123;
constexpr const char* kSkip = "no private network namespace with virtual adapters can be made here";

// What the test and the worker share; it outlives both.
struct Record {
    std::mutex mutex;
    test::ChangeSignal signal;
    std::vector<std::string> calls;
    std::vector<CPortBinding> reported;
    int reports = 0;
    bool released = false;
    bool clientGone = false;
};

// Maps 10.20.0.1 only, to 5.6.7.8 and the next port; with `hold`, every call waits until the test releases it.
class ScriptedClient : public IUpnpClient {
public:
    ScriptedClient(Record& record, bool hold) : m_record(record), m_hold(hold) {}
    ~ScriptedClient() override {
        const std::lock_guard lock(m_record.mutex);
        m_record.clientGone = true;
        m_record.signal.Changed();
    }

    UpnpMapping MapPort(std::uint16_t port, const std::string& localAddress, const std::string& gateway) override {
        {
            const std::lock_guard lock(m_record.mutex);
            m_record.calls.push_back(localAddress + " " + gateway);
        }
        m_record.signal.Changed();
        if (m_hold) {
            m_record.signal.WaitUntil([this] {
                const std::lock_guard lock(m_record.mutex);
                return m_record.released;
            });
        }
        return localAddress == "10.20.0.1" ? UpnpMapping{static_cast<std::uint16_t>(port + 1), "5.6.7.8"}
                                           : UpnpMapping{};
    }
    void UnmapPort(const std::string&) override {}

private:
    Record& m_record;
    bool m_hold;
};

class ReportedSubscription : public test::RecordingSubscription {
public:
    explicit ReportedSubscription(Record& record) : m_record(record) {}
    void SetPortMappings(const std::vector<CPortBinding>& bindings) override {
        {
            const std::lock_guard lock(m_record.mutex);
            m_record.reported = bindings;
            ++m_record.reports;
        }
        m_record.signal.Changed();
    }

private:
    Record& m_record;
};

bool ClientGone(Record& record) {
    return record.signal.WaitUntil([&] {
        const std::lock_guard lock(record.mutex);
        return record.clientGone;
    });
}

TEST(UpnpThread, MapsEveryAdapterWithAnAddressAndReportsTheBindings) {
    Record record;
    const bool ran = test::RunWithTwoAdapters([&] {
        ReportedSubscription subscription(record);
        {
            const CUpnpThread thread(std::make_shared<ScriptedClient>(record, false), &subscription, kPort);
            ASSERT_TRUE(record.signal.WaitUntil([&] {
                const std::lock_guard lock(record.mutex);
                return record.reports == 1;
            }));
        }
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(std::set<std::string>(record.calls.begin(), record.calls.end()),
                  (std::set<std::string>{"10.20.0.1 10.20.0.2", "10.20.1.1 10.20.0.2", "10.20.0.5 0.0.0.0",
                                         "10.20.1.5 0.0.0.0"}));
        ASSERT_EQ(record.reported.size(), 1u);
        const CPortBinding& binding = record.reported[0];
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
    Record record;
    const bool ran = test::RunWithTwoAdapters([&] {
        ReportedSubscription subscription(record);
        test::Ip({"addr", "del", "10.20.0.1/24", "dev", "v0"});
        const CUpnpThread thread(std::make_shared<ScriptedClient>(record, false), &subscription, kPort);
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.calls.size(), 3u);
        EXPECT_EQ(record.reports, 0);
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

TEST(UpnpThread, WithoutClientOrSubscriptionNothingRuns) {
    Record record;
    ReportedSubscription subscription(record);
    const auto client = std::make_shared<ScriptedClient>(record, true);
    {
        const CUpnpThread withoutSubscription(client, nullptr, kPort);
        const CUpnpThread withoutClient(nullptr, &subscription, kPort);
        // A worker would hold a copy of the client from before the constructor returned until it ended, and the
        // held client keeps it from ending; nothing else keeps one.
        EXPECT_EQ(client.use_count(), 1);
    }
    EXPECT_TRUE(record.calls.empty());
}

// Stopping while the worker discovers: the worker finishes its mapping but reports nothing and touches neither
// the stopped object nor the subscription, which is already gone.
TEST(UpnpThread, StopDuringDiscoveryReportsNothing) {
    Record record;
    const bool ran = test::RunWithTwoAdapters([&] {
        auto subscription = std::make_unique<ReportedSubscription>(record);
        auto thread =
            std::make_unique<CUpnpThread>(std::make_shared<ScriptedClient>(record, true), subscription.get(), kPort);
        ASSERT_TRUE(record.signal.WaitUntil([&] {
            const std::lock_guard lock(record.mutex);
            return !record.calls.empty();
        }));
        thread.reset();
        subscription.reset();
        {
            const std::lock_guard lock(record.mutex);
            record.released = true;
        }
        record.signal.Changed();
        ASSERT_TRUE(ClientGone(record));
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.calls.size(), 4u);
        EXPECT_EQ(record.reports, 0);
    });
    if (!ran) {
        GTEST_SKIP() << kSkip;
    }
}

}  // namespace
