#include "tests/app/ControllerFixture.h"

#include <atomic>

#include "foundation/CUserSettingsWin32.h"
#include "tests/support/FileBytes.h"
#include "tests/support/VirtualTime.h"

namespace test {

ControllerFixture::~ControllerFixture() {
    ReleaseController();
}

bool ControllerFixture::OnLayer(const std::function<void()>& body) {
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
    m_controller->GetLog()->AddDevice(m_sink);
    m_controller->InitSettingsAndLanguage();
    return *m_controller;
}

std::filesystem::path ControllerFixture::SettingsFolder(const std::string& servers) {
    TestController probe(servers);
    probe.InitSettingsAndLanguage();
    return probe.GetSettings()->GetSettingsFolder();
}

void ControllerFixture::WriteSettings(const std::string& json, const std::string& servers) {
    const auto folder = SettingsFolder(servers);
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / "talvik.config", json);
}

void ControllerFixture::Ticks(int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(AdvanceWhenIdle(*m_clock, 1000));
        m_controller->DispatcherSelfCheck();
    }
}

}  // namespace test
