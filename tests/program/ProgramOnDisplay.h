#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Messages.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/service/LocalService.h"

namespace test {

// Alice's `talvik` on a display at the local service, bob's headless beside it when a test starts him. Alice's
// program runs in the test's process, as its main would run it, so that the test finds where its windows and
// controls stand from their own rectangles; the user acts on them only through XTest, and every step waits for a
// window, pixels, a log line or the service. Each step's screen that a test keeps goes into the folder that
// $TALVIK_MAIN_ROAD_PICTURES names, else into "main-road" in the test's working folder.
class ProgramOnDisplayTest : public ProgramTest {
protected:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    static constexpr const char* kSignedOutTitle = "talvik - OrvanTeam Talvik";
    static constexpr const char* kSignedInTitle = "alice - talvik - OrvanTeam Talvik";

    void SetUp() override;
    void TearDown() override;

    // Alice's program, started without an account: it shows its sign-in panel.
    void StartAlice();
    // Ends alice's program as the system's end does, once, and returns its exit code.
    int EndAlice();
    // Signs alice in through the panel and returns her main window once the supernode took her; the filled-in panel
    // is kept as the picture `picture` when one is named.
    plat::HWND SignInAlice(const std::string& picture = {});
    // Types alice's name and password into the sign-in panel and clicks Sign in; her main window, null when the panel
    // did not take them.
    plat::HWND PressSignIn(const std::string& picture = {});
    // The settings of the user whose home is `home`, as the program keeps them: private, in private folders.
    static void WriteSettings(const std::filesystem::path& home, const std::string& json);
    // Bob's program, headless, signed in; he plays what he hears into a WAV file.
    void StartBob();
    std::filesystem::path BobPlayed() const { return m_root / "bob-played.wav"; }

    // Waits, answering the window manager meanwhile, until `done`.
    bool Until(const std::function<bool()>& done, std::uint32_t limitMs = kSignInLimitMs);
    // The layer's top-level window that the display shows titled `title`, once it is viewable.
    plat::HWND Shown(const std::string& title);
    // The layer's top-level window that the display's window `window` shows: the one at its middle.
    plat::HWND ShownAs(unsigned long window);
    // The visible control `id` of the outermost window inside `root` that has one, once there is one (a combo box's
    // own edit box has the id 1001 too).
    plat::HWND Control(plat::HWND root, int id);
    static plat::POINT Middle(const plat::RECT& rect);
    static plat::POINT MiddleOf(plat::HWND window);
    // Moves the pointer there and waits until the window system has it there.
    bool PointAt(plat::POINT screen);
    bool Click(plat::POINT screen, unsigned button = 1);
    // Clicks into the box and types printable ASCII text.
    bool TypeInto(plat::HWND box, const std::string& text);
    // The rectangle of a list's row on the screen.
    static plat::RECT RowOnScreen(plat::HWND list, int row);
    int RowCount(plat::HWND list);
    // Whether the screen shows the green of an available contact's status mark there.
    bool ShowsGreen(const plat::RECT& rect);
    // Keeps the whole screen as the picture `name`.png.
    void Picture(const std::string& name);

    XvfbDisplay m_screen{kScreenWidth, kScreenHeight};
    WindowManagerStandIn m_manager;
    XTestClient m_user;
    ScopedAudioSystems m_audio{{"null", "file"}};
    std::unique_ptr<LocalService> m_service;
    std::thread m_alice;
    std::atomic<int> m_aliceExit{-1};
    std::unique_ptr<ChildProcess> m_bob;
};

}  // namespace test
