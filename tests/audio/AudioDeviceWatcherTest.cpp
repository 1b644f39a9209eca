#include "audio/CVistaAudioWD.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/CLogger.h"
#include "tests/audio/PostedMessages.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr plat::UINT kMessage = 0x8460;

class AudioDeviceWatcherTest : public ::testing::Test {
protected:
    AudioDeviceWatcherTest() { m_logger.AddDevice(m_log); }

    void Make(const std::filesystem::path& path) { std::ofstream(path).put('\0'); }

    test::TempFolder m_root;
    test::PostedMessages m_target{kMessage};
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CLogger m_logger;
};

TEST_F(AudioDeviceWatcherTest, NodesMadeAndRemovedPostOnceEachAndANamelessNodeIsLoggedWithItsIdTwice) {
    const auto folder = m_root.Path() / "snd";
    std::filesystem::create_directory(folder);
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    ASSERT_TRUE(watcher.IsRegistered());
    Make(folder / "pcmC9D0p");
    Make(folder / "controlC9");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
    std::filesystem::remove(folder / "pcmC9D0p");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{2, 2}}));
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device added: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device removed: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"controlC9"), 0u) << "only PCM devices count";
}

TEST_F(AudioDeviceWatcherTest, AFolderThatAppearsLaterIsWatchedWithTheNodesItHolds) {
    const auto folder = m_root.Path() / "snd";
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    ASSERT_TRUE(watcher.IsRegistered());
    const auto staging = m_root.Path() / "staging";
    std::filesystem::create_directory(staging);
    Make(staging / "pcmC9D0c");
    std::filesystem::rename(staging, folder);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
    Make(folder / "pcmC9D1p");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
}

TEST_F(AudioDeviceWatcherTest, AWatcherWithoutAFolderOrParentLogsItsFailure) {
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, m_root.Path() / "none" / "snd");
    EXPECT_FALSE(watcher.IsRegistered());
    EXPECT_EQ(m_log->Count(L"Failed to init audio notifications iface:0x2"), 1u);
}

}  // namespace
