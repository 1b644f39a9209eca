/*
 * Runs the audio device watcher on a temporary folder in which plain files play the device nodes,
 * while a fake stands in for the jacks of the sound cards. A test changes files or jacks, waits
 * for the message the watcher posts to its window, and then looks at the log. Expected posts are
 * {1, 1} for an added PCM node, {2, 2} for a removed one and {3, 3} for a jack's change of state.
 * Two kinds of node matter: pcm nodes are reported themselves, and control nodes lead the watcher
 * to open a card for its jacks.
 */
#include "audio/CVistaAudioWD.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/CLogger.h"
#include "tests/audio/FakeJacks.h"
#include "tests/audio/PostedMessages.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr plat::UINT kMessage = 0x8460;

// Watchers are locals of the tests, so they are destroyed before the window, logger, folder and
// fake jacks they were working with.
class AudioDeviceWatcherTest : public ::testing::Test {
protected:
    AudioDeviceWatcherTest() { m_logger.AddDevice(m_log); }

    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns.
    void Make(const std::filesystem::path& path) { std::ofstream(path).put('\0'); }
    std::filesystem::path Folder() {
        const auto folder = m_root.Path() / "snd";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Polls until the watcher has the card open. Tests wait for this before they plug or unplug a
    // jack, so that the change happens on a card that is already being watched.
    bool Opened(unsigned card) {
        return test::Eventually([&] { return m_jacks->IsOpen(card); });
    }

    test::ScopedFakeJacks m_jacks;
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
    // Made after the watcher, because nodes that are there when it starts are not reported.
    Make(folder / "pcmC9D0p");
    Make(folder / "controlC9");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
    std::filesystem::remove(folder / "pcmC9D0p");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{2, 2}}));
    // The log gives the id and then the name in brackets; with no name to show, the id fills both
    // places.
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device added: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"(AUDIO) Audio device removed: pcmC9D0p (pcmC9D0p)"), 1u);
    EXPECT_EQ(m_log->Count(L"controlC9"), 0u) << "only PCM devices count";
}

TEST_F(AudioDeviceWatcherTest, AFolderThatAppearsLaterIsWatchedWithTheNodesItHolds) {
    const auto folder = m_root.Path() / "snd";
    // The folder is missing but its parent exists, which is enough for the watcher to register and
    // wait for it.
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    ASSERT_TRUE(watcher.IsRegistered());
    const auto staging = m_root.Path() / "staging";
    std::filesystem::create_directory(staging);
    Make(staging / "pcmC9D0c");
    // The rename brings the folder in with its node already inside, so nothing is created in it
    // afterwards to announce pcmC9D0c. The watcher must list the folder to find it, while pcmC9D1p
    // below tests the ordinary watch.
    std::filesystem::rename(staging, folder);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
    Make(folder / "pcmC9D1p");
    EXPECT_EQ(m_target.Take(1), (test::Posts{{1, 1}}));
}

TEST_F(AudioDeviceWatcherTest, AWatcherWithoutAFolderOrParentLogsItsFailure) {
    // Here the parent `none` is missing as well, so there is nothing to wait on and construction
    // ends unregistered, with a single log entry.
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, m_root.Path() / "none" / "snd");
    EXPECT_FALSE(watcher.IsRegistered());
    EXPECT_EQ(m_log->Count(L"Failed to init audio notifications iface:0x2"), 1u);
}

// Headphones pulled out of a card's socket and plugged back in, as Windows tells of its endpoints' states; the
// devices there at the start are in the lists already and are not reported as added.
TEST_F(AudioDeviceWatcherTest, AJackOfACardThereAtTheStartIsReportedUnpluggedAndActiveAgain) {
    const auto folder = Folder();
    Make(folder / "controlC9");
    Make(folder / "pcmC9D0p");
    m_jacks->AddCard(9, "Test Card");
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    ASSERT_TRUE(Opened(9));

    m_jacks->Plug(9, "Headphone Jack", false);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{3, 3}}));
    // The readable name is the jack's name without its last word, followed by the card's name; the
    // id is the control node and the full jack name.
    EXPECT_EQ(m_log->Count(L"(AUDIO) New state 'unplugged' for controlC9/Headphone Jack (Headphone (Test Card))"), 1u);
    m_jacks->Plug(9, "Headphone Jack", true);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{3, 3}}));
    EXPECT_EQ(m_log->Count(L"(AUDIO) New state 'active' for controlC9/Headphone Jack (Headphone (Test Card))"), 1u);
    EXPECT_EQ(m_log->Count(L"Audio device added"), 0u);
}

TEST_F(AudioDeviceWatcherTest, ACardThatComesLaterIsWatchedUntilItsNodeGoesAndANamelessOneShowsItsIdTwice) {
    const auto folder = Folder();
    m_jacks->AddCard(9, "");
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    Make(folder / "controlC9");
    ASSERT_TRUE(Opened(9));
    m_jacks->Plug(9, "Mic Jack", false);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{3, 3}}));
    // The id appears again in the brackets, where a named card would give something like `Mic
    // (Test Card)`.
    EXPECT_EQ(m_log->Count(L"New state 'unplugged' for controlC9/Mic Jack (controlC9/Mic Jack)"), 1u);

    std::filesystem::remove(folder / "controlC9");
    EXPECT_TRUE(test::Eventually([&] { return !m_jacks->IsOpen(9); })) << "a removed card's jacks are let go";
}

// The kernel makes a card's node before udev gives the user the right to open it.
TEST_F(AudioDeviceWatcherTest, ACardTheUserMayNotOpenYetIsOpenedOnceItsNodesPermissionsChange) {
    const auto folder = Folder();
    m_jacks->AddCard(9, "Test Card");
    m_jacks->SetRefused(9, true);
    Make(folder / "controlC9");
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    // Opens counts the refused attempt as well. Waiting for it ensures that the first try has
    // failed before the refusal is lifted; otherwise the card might open at once and the retry
    // would go untested.
    ASSERT_TRUE(test::Eventually([&] { return m_jacks->Opens(9) == 1; }));
    EXPECT_FALSE(m_jacks->IsOpen(9));

    // Lifted before the permissions change, since that change is what prompts the second attempt.
    m_jacks->SetRefused(9, false);
    std::filesystem::permissions(folder / "controlC9", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    ASSERT_TRUE(Opened(9));
    m_jacks->Plug(9, "Line Out Jack", false);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{3, 3}}));
    EXPECT_EQ(m_log->Count(L"New state 'unplugged' for controlC9/Line Out Jack (Line Out (Test Card))"), 1u);
}

// A card unplugged whole hangs up its descriptor, and udev removes its node; plugged in again under the same number,
// it is watched again.
TEST_F(AudioDeviceWatcherTest, ACardThatGoesAwayAndComesBackIsWatchedAgain) {
    const auto folder = Folder();
    Make(folder / "controlC9");
    m_jacks->AddCard(9, "Test Card");
    CVistaAudioWD watcher(m_target.Window(), kMessage, &m_logger, folder);
    ASSERT_TRUE(Opened(9));
    m_jacks->RemoveCard(9);
    std::filesystem::remove(folder / "controlC9");
    // The old handle must be seen closed before the node returns, or the next Opened could be
    // satisfied by the first opening.
    ASSERT_TRUE(test::Eventually([&] { return !m_jacks->IsOpen(9); }));

    Make(folder / "controlC9");
    ASSERT_TRUE(Opened(9));
    // One opening for each appearance of the node. The post that follows shows that the second one
    // is really listened to.
    EXPECT_EQ(m_jacks->Opens(9), 2);
    m_jacks->Plug(9, "Headphone Jack", true);
    EXPECT_EQ(m_target.Take(1), (test::Posts{{3, 3}}));
}

}  // namespace
