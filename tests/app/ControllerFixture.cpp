/*
 * Builds, drives and tears down the controller under test on a virtual clock. Recording hooks into
 * the posting of jobs and copies their bodies at that moment, before they run. Teardown runs on a
 * separate thread while the clock is moved, so that its timed waits can end.
 */
#include "tests/app/ControllerFixture.h"

#include <atomic>

#include "foundation/CUserSettingsWin32.h"
#include "session/CNetworkSubscribeBase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/VirtualTime.h"

namespace test {

ControllerFixture::~ControllerFixture() {
    // Members are destroyed in reverse order, so the job record and its lock would go before the
    // controller, whose hook uses them.
    ReleaseController();
}

bool ControllerFixture::OnLayer(const std::function<void()>& body) {
    // Shared with the thread, which may still set it after this call has timed out.
    auto done = std::make_shared<std::atomic<bool>>(false);
    StartLayerThread([body, done] {
        body();
        *done = true;
    });
    constexpr std::uint64_t kLimitMs = 600000;
    return RunUntil(
        *m_clock, [done] { return done->load(); }, kLimitMs);
}

void ControllerFixture::ReleaseController() {
    if (m_controller) {
        EXPECT_TRUE(OnLayer([this] {
            m_controller->StopNetworkAndExecutors();
            m_controller.reset();
        }));
    }
}

TestController& ControllerFixture::MakeController(const std::string& servers) {
    m_controller = std::make_unique<TestController>(servers);
    // Added before the settings are read, so that the sink records those log lines too.
    m_controller->GetLog()->AddDevice(m_sink);
    m_controller->InitSettingsAndLanguage();
    return *m_controller;
}

std::filesystem::path ControllerFixture::SettingsFolder(const std::string& servers) {
    // A short-lived controller works out the folder; `servers` must match what MakeController
    // gets.
    TestController probe(servers);
    probe.InitSettingsAndLanguage();
    return probe.GetSettings()->GetSettingsFolder();
}

void ControllerFixture::WriteSettings(const std::string& json, const std::string& servers) {
    const auto folder = SettingsFolder(servers);
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / "talvik.config", json);
}

void ControllerFixture::RecordPostedJobs() {
    m_controller->onPost = [this](const std::shared_ptr<CNetworkJob>& job) {
        const CNetworkJob& posted = *job;
        PostedJob record{typeid(posted), {}};
        // Other jobs are recorded with empty bodies.
        if (const auto request = std::dynamic_pointer_cast<CNetworkSubscribeBase>(job)) {
            for (const std::string& body : request->GetQueue()) {
                record.bodies += body;
            }
        }
        std::lock_guard guard(m_postedLock);
        m_posted.push_back(std::move(record));
    };
}

void ControllerFixture::ForgetPostedJobs() {
    std::lock_guard guard(m_postedLock);
    m_posted.clear();
}

std::vector<std::string> ControllerFixture::PostedBodiesOf(const std::type_info& type) const {
    std::lock_guard guard(m_postedLock);
    std::vector<std::string> bodies;
    for (const PostedJob& job : m_posted) {
        // Compares the exact class, so a job of a derived class does not count.
        if (job.type == std::type_index(type)) {
            bodies.push_back(job.bodies);
        }
    }
    return bodies;
}

void ControllerFixture::Ticks(int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(AdvanceWhenIdle(*m_clock, 1000));
        m_controller->DispatcherSelfCheck();
    }
}

}  // namespace test
