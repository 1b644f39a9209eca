/*
 * Plays alice as a user would at a screen: her program runs on a thread of the test process, while
 * bob's is a child process with a home of his own. SetUp starts the service and writes the
 * configuration, so it comes before StartAlice and SignInAlice. Pointer and keys go through
 * m_user, and the outcome is read from the toolkit's window functions, which sharing a process
 * with alice makes possible. Waits on windows go through Until, which also keeps m_manager polled.
 */
#include "tests/program/ProgramOnDisplay.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "foundation/NetworkAddressText.h"
#include "net/UserServerConfig.h"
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
#include "tests/support/StatusGreen.h"
#include "tests/support/TestPictures.h"
#include "ui/dialogs/login/LoginDlgIds.h"

namespace test {
namespace {

// An empty variable counts as unset; the pictures then go to "main-road" below the current folder.
std::filesystem::path PicturesFolder() {
    const char* named = std::getenv("TALVIK_MAIN_ROAD_PICTURES");
    return named && *named ? std::filesystem::path(named) : std::filesystem::current_path() / "main-road";
}

}  // namespace

void ProgramOnDisplayTest::SetUp() {
#if defined(__SANITIZE_THREAD__)
    // Alice's program runs in the test's process, and its windows start GTK and the web engine, whose threads and
    // locks inside libraries built without ThreadSanitizer (GTK, ATK, Xlib, the engine) it cannot follow: these tests
    // run in the other builds, as the web view's own tests do.
    GTEST_SKIP() << "the program on a display in the test's process is not run under ThreadSanitizer";
#endif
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

// GoogleTest calls this after a skip or a failed assertion in SetUp too, hence the checks for a
// running screen, a started alice and an existing bob. The picture comes before EndAlice, while
// her windows can still be on the screen.
void ProgramOnDisplayTest::TearDown() {
    if (HasFailure() && m_screen.IsRunning()) {
        Picture("failed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    EndAlice();
    if (m_bob) {
        m_bob->Signal(SIGTERM);
        m_bob->WaitForExit(kExitLimitMs);
    }
}

void ProgramOnDisplayTest::StartAlice() {
    // Before the program's thread runs, so that the test's end can always stop it.
    plat::InstallExitSignalHandlers();
    // The streams live inside the lambda, so they last as long as RunProgram uses them. With no
    // arguments and an empty input, alice's name and password have to come from the sign-in panel.
    m_alice = std::thread([this] {
        std::istringstream input;
        std::ostringstream output;
        m_aliceExit = RunProgram({}, input, output, output);
    });
}

// A value of -1 means RunProgram has not returned yet; a program that ended by itself gets no
// signal. After the join the thread is no longer joinable, so a second call, such as TearDown's
// after a test's own, just returns the stored status.
int ProgramOnDisplayTest::EndAlice() {
    if (m_alice.joinable()) {
        if (m_aliceExit == -1) {
            // As the system's end does: the program's handler takes it.
            std::raise(SIGTERM);
        }
        m_alice.join();
    }
    return m_aliceExit;
}

// Waits for the signed-in title first and then for the log line; a failure at any step adds the
// log to the test's output and gives null.
plat::HWND ProgramOnDisplayTest::SignInAlice(const std::string& picture) {
    const plat::HWND frame = PressSignIn(picture);
    if (!frame || !Shown(kSignedInTitle) || !LogShows("Connected to supernode [")) {
        ADD_FAILURE() << LogText();
        return nullptr;
    }
    return frame;
}

// Returns the frame as soon as the button is clicked, without waiting for the sign-in, so a test
// can also follow what happens in between. The picture, if named, shows the filled panel before
// the click.
plat::HWND ProgramOnDisplayTest::PressSignIn(const std::string& picture) {
    const plat::HWND frame = Shown(kSignedOutTitle);
    EXPECT_NE(frame, nullptr) << LogText();
    const plat::HWND name = frame ? Control(frame, logindlg::kUserName) : nullptr;
    const plat::HWND password = frame ? Control(frame, logindlg::kPassword) : nullptr;
    if (!name || !password || !TypeInto(name, "alice") || !TypeInto(password, "a")) {
        ADD_FAILURE() << "the sign-in panel takes alice's name and password";
        return nullptr;
    }
    if (!picture.empty()) {
        Picture(picture);
    }
    return Click(MiddleOf(Control(frame, logindlg::kSignIn))) ? frame : nullptr;
}

// New folders get their modes from the umask, so each level from the home down to the settings
// folder is set to its owner alone explicitly.
void ProgramOnDisplayTest::WriteSettings(const std::filesystem::path& home, const std::string& json) {
    const auto settings = SettingsFolder(home);
    std::filesystem::create_directories(settings);
    std::filesystem::permissions(home, std::filesystem::perms::owner_all);
    std::filesystem::permissions(home / ".config", std::filesystem::perms::owner_all);
    std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
    WriteFileBytes(settings / "talvik.config", json);
    std::filesystem::permissions(settings / "talvik.config",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void ProgramOnDisplayTest::StartBob() {
    // Written before the process starts, so that the playback device is in place when bob's
    // program reads its settings.
    WriteSettings(BobHome(), R"({"PlaybackDevice": "talvik-wav-playback"})");
    m_bob =
        RunAt(BobHome(), {"--username=bob", "--password=-"}, "b\n", {"TALVIK_PLAYBACK_WAV=" + BobPlayed().string()});
}

bool ProgramOnDisplayTest::Until(const std::function<bool()>& done, std::uint32_t limitMs) {
    return Eventually(
        [&] {
            // Polled before each check, so that `done` judges by what the manager has just taken
            // in.
            m_manager.Poll();
            return done();
        },
        limitMs);
}

plat::HWND ProgramOnDisplayTest::Shown(const std::string& title) {
    plat::HWND found = nullptr;
    Until([&] {
        const unsigned long window = m_manager.WindowTitled(title);
        found = window != 0 ? ShownAs(window) : nullptr;
        // The window found at that spot may be another one lying on top, so its own title is
        // compared as well.
        return found != nullptr && plat::GetWindowText(found) == Utf8ToWide(title);
    });
    return found;
}

// Gets from the display's window number to the toolkit's handle by looking up what lies at the
// window's middle: one at (100, 50) sized 400 by 300 is probed at (300, 200). That point may hit a
// child control, hence the step up to the root.
plat::HWND ProgramOnDisplayTest::ShownAs(unsigned long window) {
    if (!m_manager.Viewable(window)) {
        return nullptr;
    }
    const auto [x, y] = m_manager.Place(window);
    const auto [width, height] = m_manager.Size(window);
    const plat::HWND at = plat::WindowFromPoint({x + width / 2, y + height / 2});
    return at ? plat::GetAncestor(at, plat::GA_ROOT) : nullptr;
}

plat::HWND ProgramOnDisplayTest::Control(plat::HWND root, int id) {
    plat::HWND found = nullptr;
    // Returns true to go on searching, as EnumChildWindows expects, and false at the first visible
    // match. GetDlgItem looks at direct children, so the root is tried first and then the windows
    // below it. A hidden control counts as not found yet.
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

plat::POINT ProgramOnDisplayTest::Middle(const plat::RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

plat::POINT ProgramOnDisplayTest::MiddleOf(plat::HWND window) {
    plat::RECT rect{};
    plat::GetWindowRect(window, &rect);
    return Middle(rect);
}

// Waits until the toolkit reports the pointer at exactly this point, so that a following button
// press lands there.
bool ProgramOnDisplayTest::PointAt(plat::POINT screen) {
    m_user.Move(screen.x, screen.y);
    return Until([&] {
        const plat::POINT cursor = plat::GetCursorPos();
        return cursor.x == screen.x && cursor.y == screen.y;
    });
}

// True means that the press and release were sent, not that the program has reacted to them.
bool ProgramOnDisplayTest::Click(plat::POINT screen, unsigned button) {
    if (!PointAt(screen)) {
        return false;
    }
    m_user.Button(button, true);
    m_user.Button(button, false);
    return true;
}

bool ProgramOnDisplayTest::TypeInto(plat::HWND box, const std::string& text) {
    // Keys go to the focused window, so typing waits for the focus, which may sit on a child of
    // the box instead of the box itself.
    if (!Click(MiddleOf(box)) || !Until([&] {
            const plat::HWND focus = plat::GetFocus();
            return focus == box || plat::GetParent(focus) == box;
        })) {
        return false;
    }
    m_user.TypeAscii(text);
    // Compares lengths, not contents: "alice" is done at 5 characters. Text already in the box
    // would count too, so the box is expected to be empty.
    return Until([&] { return plat::GetWindowText(box).size() == text.size(); });
}

plat::RECT ProgramOnDisplayTest::RowOnScreen(plat::HWND list, int row) {
    // The message reads from `left` which part of the row is wanted and then overwrites the
    // rectangle with the answer, in the list's own coordinates.
    plat::RECT rect{plat::LVIR_BOUNDS, 0, 0, 0};
    plat::SendMessage(list, plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(row),
                      reinterpret_cast<plat::LPARAM>(&rect));
    // A null target means the screen; the rectangle is passed as its two corner points. The
    // message's result is not checked, so `row` has to be from 0 to below RowCount.
    plat::MapWindowPoints(list, nullptr, reinterpret_cast<plat::POINT*>(&rect), 2);
    return rect;
}

int ProgramOnDisplayTest::RowCount(plat::HWND list) {
    return static_cast<int>(plat::SendMessage(list, plat::LVM_GETITEMCOUNT, 0, 0));
}

// Looks once, without waiting, and a single matching pixel is enough; a test that expects the
// colour to appear calls it inside Until.
bool ProgramOnDisplayTest::ShowsGreen(const plat::RECT& rect) {
    const std::vector<std::uint32_t> pixels =
        m_user.Screenshot(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return std::any_of(pixels.begin(), pixels.end(), IsStatusGreen);
}

void ProgramOnDisplayTest::Picture(const std::string& name) {
    std::vector<std::uint32_t> pixels = m_user.Screenshot(0, 0, kScreenWidth, kScreenHeight);
    for (std::uint32_t& pixel : pixels) {
        // Fills the top byte, the alpha, so that the picture is opaque: 0x00336699 becomes
        // 0xFF336699.
        pixel |= 0xFF000000u;
    }
    WriteFileBytes(PicturesFolder() / (name + ".png"), EncodePng(kScreenWidth, kScreenHeight, pixels));
}

}  // namespace test
