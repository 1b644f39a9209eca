#include "audio/CVistaAudioWD.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "foundation/CLogger.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr plat::UINT kMessage = 0x8460;

// A window of the test's thread whose posted messages the test takes from its queue.
class MessageTarget {
public:
    MessageTarget() {
        static const bool registered = [] {
            plat::WNDCLASS windowClass;
            windowClass.lpfnWndProc = plat::DefWindowProc;
            windowClass.lpszClassName = L"TalvikDeviceWatcherTarget";
            return plat::RegisterClass(&windowClass);
        }();
        (void)registered;
        m_window = plat::CreateWindowEx(0, L"TalvikDeviceWatcherTarget", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
    }
    ~MessageTarget() { plat::DestroyWindow(m_window); }

    plat::HWND Get() const { return m_window; }

    // Waits in real time, since inotify reports on its own, until `count` messages came.
    std::vector<std::pair<plat::WPARAM, plat::LPARAM>> Take(std::size_t count) {
        test::Eventually([&] {
            for (plat::MSG msg; plat::PeekMessage(&msg, m_window, kMessage, kMessage, plat::PM_REMOVE);) {
                m_posted.emplace_back(msg.wParam, msg.lParam);
            }
            return m_posted.size() >= count;
        });
        return std::exchange(m_posted, {});
    }

private:
    plat::HWND m_window = nullptr;
    std::vector<std::pair<plat::WPARAM, plat::LPARAM>> m_posted;
};

using Posts = std::vector<std::pair<plat::WPARAM, plat::LPARAM>>;

class AudioDeviceWatcherTest : public ::testing::Test {
protected:
    AudioDeviceWatcherTest() { m_logger.AddDevice(m_log); }

    void Make(const std::filesystem::path& path) { std::ofstream(path).put('\0'); }

    test::TempFolder m_root;
    MessageTarget m_target;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CLogger m_logger;
};

TEST_F(AudioDeviceWatcherTest, NodesMadeAndRemovedPostOnceEachAndANamelessNodeIsLoggedWithItsIdTwice) {
    const auto folder = m_root.Path() / "snd";
    std::filesystem::create_directory(folder);
    CVistaAudioWD watcher(m_target.Get(), kMessage, &m_logger, folder);
    ASSERT_TRUE(watcher.IsRegistered());
    Make(folder / "pcmC9D0p");
    Make(folder / "controlC9");
    EXPECT_EQ(m_target.Take(1), (Posts{{1, 1}}));
    std::filesystem::remove(folder / "pcmC9D0p");
    EXPECT_EQ(m_target.Take(1), (Posts{{2, 2}}));
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device added: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device removed: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"controlC9"), 0u) << "only PCM devices count";
}

TEST_F(AudioDeviceWatcherTest, AFolderThatAppearsLaterIsWatchedWithTheNodesItHolds) {
    const auto folder = m_root.Path() / "snd";
    CVistaAudioWD watcher(m_target.Get(), kMessage, &m_logger, folder);
    ASSERT_TRUE(watcher.IsRegistered());
    const auto staging = m_root.Path() / "staging";
    std::filesystem::create_directory(staging);
    Make(staging / "pcmC9D0c");
    std::filesystem::rename(staging, folder);
    EXPECT_EQ(m_target.Take(1), (Posts{{1, 1}}));
    Make(folder / "pcmC9D1p");
    EXPECT_EQ(m_target.Take(1), (Posts{{1, 1}}));
}

TEST_F(AudioDeviceWatcherTest, AWatcherWithoutAFolderOrParentLogsItsFailure) {
    CVistaAudioWD watcher(m_target.Get(), kMessage, &m_logger, m_root.Path() / "none" / "snd");
    EXPECT_FALSE(watcher.IsRegistered());
    EXPECT_EQ(m_log->Count(L"Failed to init audio notifications iface:0x2"), 1u);
}

}  // namespace
