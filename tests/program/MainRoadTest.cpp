#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "net/UserServerConfig.h"
#include "platform/audio/NullAudio.h"
#include "platform/kernel/ExitSignals.h"
#include "platform/system/Files.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "program/Program.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/service/LocalService.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/dialogs/login/LoginDlgIds.h"

namespace test {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char* kSignedOutTitle = "talvik - OrvanTeam Talvik";
constexpr const char* kSignedInTitle = "alice - talvik - OrvanTeam Talvik";

// The main road as a user walks it: alice's `talvik` on a display, bob's headless beside it, both at the local
// service. Alice's program runs in the test's process, as its main would run it, so that the test finds where its
// windows and controls stand from their own rectangles; the user acts on them only through XTest, and every step
// waits for a window, pixels, a log line or the service. Each step's screen is kept as a picture in the folder that
// $TALVIK_MAIN_ROAD_PICTURES names, else in "main-road" in the test's working folder.
class MainRoadTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!m_screen.IsRunning()) {
            GTEST_SKIP() << XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_manager.IsOpen());
        ASSERT_TRUE(m_user.IsOpen());
        // A manager, as the other program tests' alice: her list talks to contacts without their presence.
        m_service = LocalService::Create(ServiceAccounts(true));
        ASSERT_TRUE(m_service);
        WriteServersConfig(FormatAddress(m_service->LoginAddress(), 0, false, true), m_service->LoginKeyText());
        // Alice's program is the test's own, whose folder holds no configuration: hers is the one a user keeps.
        const plat::UniqueFd folder = net::OpenUserConfigFolder();
        ASSERT_TRUE(folder.IsValid());
        const std::string path = plat::PathInFolder(folder.Get(), net::kServerConfigFileName);
        WriteFileBytes(path, ReadFileBytes(m_root / "install" / "servers.config"));
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::create_directories(PicturesFolder());
    }

    void TearDown() override {
        if (HasFailure() && m_screen.IsRunning()) {
            Picture("failed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        }
        if (m_alice.joinable()) {
            if (m_aliceExit == -1) {
                // As the system's end does: the program's handler takes it.
                std::raise(SIGTERM);
            }
            m_alice.join();
        }
        if (m_bob) {
            m_bob->Signal(SIGTERM);
            m_bob->WaitForExit(kExitLimitMs);
        }
    }

    static std::filesystem::path PicturesFolder() {
        const char* named = std::getenv("TALVIK_MAIN_ROAD_PICTURES");
        return named && *named ? std::filesystem::path(named) : std::filesystem::current_path() / "main-road";
    }

    // Alice's program, started without an account: it shows its sign-in panel.
    void StartAlice() {
        // Before the program's thread runs, so that the test's end can always stop it.
        plat::InstallExitSignalHandlers();
        m_alice = std::thread([this] {
            std::istringstream input;
            std::ostringstream output;
            m_aliceExit = RunProgram({}, input, output, output);
        });
    }
    // Bob's program, headless, signed in; he plays what he hears into a WAV file.
    void StartBob() {
        const auto settings = SettingsFolder(BobHome());
        std::filesystem::create_directories(settings);
        std::filesystem::permissions(BobHome(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(BobHome() / ".config", std::filesystem::perms::owner_all);
        std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
        WriteFileBytes(settings / "talvik.config", R"({"PlaybackDevice": "talvik-wav-playback"})");
        std::filesystem::permissions(settings / "talvik.config",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        m_bob = RunAt(BobHome(), {"--username=bob", "--password=-"}, "b\n",
                      {"TALVIK_PLAYBACK_WAV=" + BobPlayed().string()});
    }
    std::filesystem::path BobPlayed() const { return m_root / "bob-played.wav"; }

    // Alice starts her program, signs in through its panel, sees bob's row turn green as his program signs in and
    // selects him: her talk button talks to him.
    void AliceSelectsBobOnline() {
        StartAlice();
        const plat::HWND frame = Shown(kSignedOutTitle);
        ASSERT_NE(frame, nullptr) << LogText();
        const plat::HWND name = Control(frame, logindlg::kUserName);
        const plat::HWND password = Control(frame, logindlg::kPassword);
        ASSERT_TRUE(name && password) << "the sign-in panel shows its boxes";
        ASSERT_TRUE(TypeInto(name, "alice"));
        ASSERT_TRUE(TypeInto(password, "a"));
        Picture("01-sign-in");
        ASSERT_TRUE(Click(MiddleOf(Control(frame, logindlg::kSignIn))));
        ASSERT_NE(Shown(kSignedInTitle), nullptr) << LogText();
        ASSERT_TRUE(LogShows("Connected to supernode [")) << LogText();

        const plat::HWND list = Control(frame, CContactsTabDlg::kList);
        ASSERT_NE(list, nullptr) << "the contacts window shows its list";
        ASSERT_TRUE(Until([&] { return plat::SendMessage(list, plat::LVM_GETITEMCOUNT, 0, 0) == 1; }))
            << "bob's row, offline";
        const plat::RECT bobRow = RowOnScreen(list, 0);
        ASSERT_TRUE(Until([&] { return !ShowsGreen(bobRow); })) << "bob's row, offline";
        StartBob();
        ASSERT_TRUE(LogShows("Connected to supernode [", BobHome())) << LogText(BobHome());
        ASSERT_TRUE(Until([&] { return ShowsGreen(bobRow); })) << "bob's row shows him online";
        Picture("02-contacts");

        ASSERT_TRUE(Click(Middle(bobRow)));
        m_talk = Control(frame, CContactsTabbedDlg::kTalkButton);
        ASSERT_TRUE(Until([&] { return plat::IsWindowEnabled(m_talk); })) << "bob selected, the button talks to him";
    }

    // Waits, answering the window manager meanwhile, until `done`.
    bool Until(const std::function<bool()>& done, std::uint32_t limitMs = kSignInLimitMs) {
        return Eventually(
            [&] {
                m_manager.Poll();
                return done();
            },
            limitMs);
    }
    // The layer's top-level window that the display shows titled `title`, once it is viewable: the window at its
    // middle.
    plat::HWND Shown(const std::string& title) {
        plat::HWND found = nullptr;
        Until([&] {
            const unsigned long window = m_manager.WindowTitled(title);
            if (window == 0 || !m_manager.Viewable(window)) {
                return false;
            }
            const auto [x, y] = m_manager.Place(window);
            const auto [width, height] = m_manager.Size(window);
            const plat::HWND at = plat::WindowFromPoint({x + width / 2, y + height / 2});
            found = at ? plat::GetAncestor(at, plat::GA_ROOT) : nullptr;
            return found != nullptr && plat::GetWindowText(found) == Utf8ToWide(title);
        });
        return found;
    }
    // The visible control `id` of the outermost window inside `root` that has one, once there is one (a combo box's
    // own edit box has the id 1001 too).
    plat::HWND Control(plat::HWND root, int id) {
        plat::HWND found = nullptr;
        const auto visit = [&](plat::HWND window) {
            const plat::HWND control = plat::GetDlgItem(window, id);
            found = control && plat::IsWindowVisible(control) ? control : nullptr;
            return found == nullptr;
        };
        Until([&] {
            if (visit(root)) {
                plat::EnumChildWindows(root, visit);
            }
            return found != nullptr;
        });
        return found;
    }
    static plat::POINT Middle(const plat::RECT& rect) {
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    static plat::POINT MiddleOf(plat::HWND window) {
        plat::RECT rect{};
        plat::GetWindowRect(window, &rect);
        return Middle(rect);
    }
    // Moves the pointer there and waits until the window system has it there.
    bool PointAt(plat::POINT screen) {
        m_user.Move(screen.x, screen.y);
        return Until([&] {
            const plat::POINT cursor = plat::GetCursorPos();
            return cursor.x == screen.x && cursor.y == screen.y;
        });
    }
    bool Click(plat::POINT screen, unsigned button = 1) {
        if (!PointAt(screen)) {
            return false;
        }
        m_user.Button(button, true);
        m_user.Button(button, false);
        return true;
    }
    // Clicks into the box and types lower-case letters, whose keysyms are their characters.
    bool TypeInto(plat::HWND box, const std::string& text) {
        if (!Click(MiddleOf(box)) || !Until([&] {
                const plat::HWND focus = plat::GetFocus();
                return focus == box || plat::GetParent(focus) == box;
            })) {
            return false;
        }
        for (const char c : text) {
            m_user.Tap(static_cast<std::uint32_t>(c));
        }
        return Until([&] { return plat::GetWindowText(box).size() == text.size(); });
    }
    // The rectangle of a list's row on the screen.
    static plat::RECT RowOnScreen(plat::HWND list, int row) {
        plat::RECT rect{plat::LVIR_BOUNDS, 0, 0, 0};
        plat::SendMessage(list, plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(row),
                          reinterpret_cast<plat::LPARAM>(&rect));
        plat::MapWindowPoints(list, nullptr, reinterpret_cast<plat::POINT*>(&rect), 2);
        return rect;
    }
    std::vector<std::uint32_t> Pixels(const plat::RECT& rect) {
        return m_user.Screenshot(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    // Whether the screen shows the green of an available contact's status mark there.
    bool ShowsGreen(const plat::RECT& rect) {
        const std::vector<std::uint32_t> pixels = Pixels(rect);
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) {
            const int red = static_cast<int>(pixel >> 16 & 0xFF);
            const int green = static_cast<int>(pixel >> 8 & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            return green > 140 && red < 110 && blue < 110;
        });
    }
    // Keeps the whole screen as the picture `name`.png.
    void Picture(const std::string& name) {
        std::vector<std::uint32_t> pixels = m_user.Screenshot(0, 0, kScreenWidth, kScreenHeight);
        for (std::uint32_t& pixel : pixels) {
            pixel |= 0xFF000000u;
        }
        WriteFileBytes(PicturesFolder() / (name + ".png"), EncodePng(kScreenWidth, kScreenHeight, pixels));
    }
    // Whether bob played sound that is not silence into his file.
    bool BobPlayedSound() const {
        const std::string bytes = ReadFileBytes(BobPlayed());
        for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
            const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
            if (sample > 1000 || sample < -1000) {
                return true;
            }
        }
        return false;
    }
    // A tone of `samples` 16-bit mono samples, as the capture device records it: a second or more at the rate alice's
    // client opens it with.
    static std::vector<plat::BYTE> Tone(int samples) {
        std::vector<plat::BYTE> bytes;
        for (int i = 0; i < samples; ++i) {
            const auto value = static_cast<std::int16_t>((i / 18) % 2 != 0 ? 8192 : -8192);
            bytes.push_back(static_cast<plat::BYTE>(value & 0xFF));
            bytes.push_back(static_cast<plat::BYTE>((value >> 8) & 0xFF));
        }
        return bytes;
    }

    XvfbDisplay m_screen{kScreenWidth, kScreenHeight};
    WindowManagerStandIn m_manager;
    XTestClient m_user;
    ScopedAudioSystems m_audio{{"null", "file"}};
    std::unique_ptr<LocalService> m_service;
    std::thread m_alice;
    std::atomic<int> m_aliceExit{-1};
    std::unique_ptr<ChildProcess> m_bob;
    // Alice's talk button, once bob is selected.
    plat::HWND m_talk = nullptr;
};

TEST_F(MainRoadTest, AliceSignsInTalksToBobAndBobHearsHer) {
    ASSERT_NO_FATAL_FAILURE(AliceSelectsBobOnline());
    ASSERT_TRUE(PointAt(MiddleOf(m_talk)));
    m_user.Button(1, true);
    plat::NullAudio::Instance().QueueInput(Tone(16000));
    ASSERT_TRUE(Until([&] { return plat::NullAudio::Instance().QueuedInput() == 0; })) << "a second of the tone taken";
    Picture("03-talking");
    m_user.Button(1, false);
    ASSERT_TRUE(LogShows("Received end_message", BobHome())) << LogText(BobHome());
    EXPECT_TRUE(Until([&] { return BobPlayedSound(); })) << "bob played the tone";
}

// The speak key (Scroll Lock, as the settings have it by default) is the program's on the whole display: another X
// client cannot grab it. Pressed through XTest it talks to the selected contact; let go, the release poll ends the
// message, and bob hears it.
TEST_F(MainRoadTest, TheSpeakKeyPressedAnywhereTalksToTheSelectedContactUntilItIsLetGo) {
    ASSERT_NO_FATAL_FAILURE(AliceSelectsBobOnline());
    XTestClient other;
    ASSERT_TRUE(other.IsOpen());
    EXPECT_FALSE(other.Grab(XK_Scroll_Lock, 0)) << "alice's program holds the key";
    m_user.Key(XK_Scroll_Lock, true);
    plat::NullAudio::Instance().QueueInput(Tone(16000));
    ASSERT_TRUE(LogShows("Received message", BobHome())) << LogText(BobHome());
    ASSERT_TRUE(Until([&] { return plat::NullAudio::Instance().QueuedInput() == 0; })) << "a second of the tone taken";
    EXPECT_EQ(Occurrences(LogText(BobHome()), "Received end_message"), 0u) << "held, the key keeps talking";
    m_user.Key(XK_Scroll_Lock, false);
    ASSERT_TRUE(LogShows("Received end_message", BobHome())) << LogText(BobHome());
    EXPECT_TRUE(Until([&] { return BobPlayedSound(); })) << "bob played the tone";
}

}  // namespace
}  // namespace test
