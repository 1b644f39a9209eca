#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <functional>
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "net/CNetworkJob.h"
#include "net/ParseLocation.h"
#include "platform/kernel/Sync.h"
#include "session/CNetworkSigninHive.h"
#include "session/CSnManager.h"
#include "tests/session/SupernodeExchangeTest.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {

// The supernode jobs of a session against the local supernode: the controller's supernode list, its settings and
// its own locations, which a subscription's reply replaces.
class SessionJobTest : public SupernodeExchangeTest {
protected:
    SessionJobTest() {
        m_client.SetResult("GetSnManager", m_supernodes);
        m_client.SetResult("GetSettings", m_settings);
        m_client.On("SetOwnLocations", [this](const std::vector<CNetworkLocation>* own) {
            std::lock_guard lock(m_ownMutex);
            m_own = *own;
        });
        m_client.On("CopyOwnLocations", [this](std::vector<CNetworkLocation>* own) {
            std::lock_guard lock(m_ownMutex);
            *own = m_own;
            return !m_own.empty();
        });
        m_client.SetResult("GetCurrentSupernode", test::UdpLocationOf(m_service.UdpAddress()));
    }

    void SetOwn(const std::vector<std::string>& texts) {
        std::lock_guard lock(m_ownMutex);
        m_own.clear();
        for (const std::string& text : texts) {
            CNetworkLocation location;
            EXPECT_TRUE(ParseLocation(location, text, nullptr)) << text;
            m_own.push_back(location);
        }
    }

    // Runs `work` blocking on a thread of the layer while the clock keeps pace with real time.
    void OnLayer(const std::function<void()>& work) {
        auto call = CallOnLayerThread([&work] {
            work();
            return true;
        });
        EXPECT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    }
    // A supernode job runs whole in its one step.
    void RunJob(CNetworkJob& job) {
        OnLayer([&job] { job.Step(); });
        EXPECT_TRUE(job.IsDone());
    }
    // Runs a sign-in at the login servers to its end on a thread of the layer, stepping the attempts it posts as the
    // network runner would; its result. Bounded, so that a sign-in that never ends fails the test rather than holding
    // it.
    int RunHive(CNetworkSigninHive& hive) {
        std::vector<std::shared_ptr<CNetworkJob>> attempts;
        m_client.On("PostNetworkJob", [&attempts](const std::shared_ptr<CNetworkJob>& job) {
            attempts.push_back(job);
            return true;
        });
        const std::uint64_t end = Now() + 60000;
        OnLayer([&] {
            while (!hive.IsDone() && Now() < end) {
                for (const auto& attempt : attempts) {
                    attempt->Step();
                }
                hive.Step();
                plat::Sleep(20);
            }
        });
        return hive.GetResult();
    }

    std::shared_ptr<CSnManager> m_supernodes = std::make_shared<CSnManager>();
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::mutex m_ownMutex;
    std::vector<CNetworkLocation> m_own;
};

}  // namespace test
