#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/CHeadlessFrame.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/net/ScopedNetInterfaces.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/service/LocalService.h"

class CUserSettingsWin32;

namespace test {

// Alice lists bob.
inline constexpr const char* kAliceListsBob =
    R"([{"name": "alice", "password": "a", "contacts": ["bob"]}, {"name": "bob", "password": "b"}])";

// A frame (headless unless MakeFrame makes another) on a UI thread of its own, which makes it, runs its message loop
// until it quits and releases it; the test drives the clock meanwhile.
class HeadlessFrameFixture : public ::testing::Test {
protected:
    HeadlessFrameFixture();
    ~HeadlessFrameFixture() override;

    // Starts the UI thread with a frame of `servers`; true once its window exists and its post-create steps ran.
    bool Start(const std::string& servers);
    // The frame the UI thread makes, on that thread; the main window's tests make theirs.
    virtual std::unique_ptr<CHeadlessFrame> MakeFrame(const std::string& servers);
    bool RunUntilEnded(std::uint64_t limitMs);
    // Sets the exit-request event of the frame's network as another process of the user would, through its name.
    void RequestExit();
    // Stores the account in the settings of the frame of `servers`, as an earlier run of the program did.
    static void StoreAccount(const std::string& servers, const std::wstring& name, const std::string& password);
    // The settings of the frame of `servers` as the file holds them now.
    static std::shared_ptr<CUserSettingsWin32> StoredSettings(const std::string& servers);
    bool SignInByItself();
    // The local service in this process, so that the clock counts it as busy while it answers, with `accounts`; the
    // server configuration that names its login server and key. With `tlsName`, its login server speaks TLS with a
    // certificate for that name from the trusted authority, and the configuration names the realm "talvik.test".
    // `members` add to the service's configuration (", " first).
    std::string StartService(const std::string& tlsName = {}, const std::string& accounts = kAliceListsBob,
                             const std::string& members = {});

    IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    plat::ScopedNetInterfaces m_net;
    std::shared_ptr<LogSink> m_sink = std::make_shared<LogSink>();
    std::shared_ptr<std::atomic<bool>> m_ended = std::make_shared<std::atomic<bool>>(true);
    // Read by the test only while the UI thread waits in its loop.
    std::atomic<CHeadlessFrame*> m_frame{nullptr};
    std::unique_ptr<LocalService> m_service;
    // Written by the UI thread before the frame counts as created.
    std::wstring m_exitEventName;
    std::string m_supernode;
};

}  // namespace test
