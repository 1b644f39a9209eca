#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/NullAudio.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/program/ProgramOnDisplay.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/service/ServiceMessage.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/conversation/chat/CTextingDialog.h"

namespace test {
namespace {

// The program ends within this time of the user's Exit.
constexpr std::uint32_t kExitAfterMs = 7000;

// The main road as a user walks it: alice's `talvik` on a display, bob's headless beside it, both at the local
// service; each step's screen is kept as a picture.
class MainRoadTest : public ProgramOnDisplayTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramOnDisplayTest::SetUp());
        // Her network lets her answer with texts.
        WriteSettings(m_root / "home", R"({"allowTextMessage": true})");
    }
    // Alice starts her program, signs in through its panel, sees bob's row turn green as his program signs in and
    // selects him: her talk button talks to him.
    void AliceSelectsBobOnline() {
        StartAlice();
        m_frame = SignInAlice("01-sign-in");
        const plat::HWND frame = m_frame;
        ASSERT_NE(frame, nullptr);

        const plat::HWND list = Control(frame, CContactsTabDlg::kList);
        ASSERT_NE(list, nullptr) << "the contacts window shows its list";
        ASSERT_TRUE(Until([&] { return RowCount(list) == 1; })) << "bob's row, offline";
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

    // The popup menu shown beside `window`, null while there is none.
    static plat::HWND ShownMenu(plat::HWND window) {
        for (plat::HWND top = plat::GetWindow(window, plat::GW_HWNDFIRST); top;
             top = plat::GetWindow(top, plat::GW_HWNDNEXT)) {
            std::wstring name;
            plat::GetClassName(top, &name);
            if (name == L"#32768" && plat::IsWindowVisible(top)) {
                return top;
            }
        }
        return nullptr;
    }
    // Whether `user` asked the supernode to end the session.
    bool SignedOutAtTheService(const std::string& user) const {
        const auto received = m_service->Supernode().Received();
        return std::any_of(received.begin(), received.end(), [&](const ServiceMessage& message) {
            return !message.raw && CommandOf(message) == "unsubscribe" && message.userName == user;
        });
    }
    // The chat window's page on the screen: between its tab bar and its input box.
    static plat::RECT PageOf(plat::HWND chat, plat::HWND input) {
        constexpr int kTabBar = 30;
        plat::RECT window{};
        plat::RECT box{};
        plat::GetWindowRect(chat, &window);
        plat::GetWindowRect(input, &box);
        return {box.left, window.top + kTabBar, box.right, box.top};
    }
    // How many lines of dark text the screen shows there: runs of pixel rows with a dark pixel.
    int TextLines(const plat::RECT& rect) {
        const std::vector<std::uint32_t> pixels =
            m_user.Screenshot(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        const int width = rect.right - rect.left;
        int lines = 0;
        bool inLine = false;
        for (int row = 0; width > 0 && row < static_cast<int>(pixels.size()) / width; ++row) {
            const auto begin = pixels.begin() + row * width;
            const bool dark = std::any_of(begin, begin + width, [](std::uint32_t pixel) {
                return (pixel >> 16 & 0xFF) < 80 && (pixel >> 8 & 0xFF) < 80 && (pixel & 0xFF) < 80;
            });
            lines += dark && !inLine;
            inLine = dark;
        }
        return lines;
    }
    // Alice's main window, once she signed in, and her talk button, once bob is selected.
    plat::HWND m_frame = nullptr;
    plat::HWND m_talk = nullptr;
    XEmbedTrayManager m_tray{kScreenWidth - 200, 0};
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

    // Bob answers by remote control; the text opens alice's chat window, and her reply sent with its Send button
    // reaches him.
    EXPECT_EQ(RunAt(BobHome(), {"--contact=alice", "--channel=0", "--timeout=20", "--text=Heard you"})
                  ->WaitForExit(kExitLimitMs),
              0);
    const plat::HWND chat = Shown("bob - conversations");
    ASSERT_NE(chat, nullptr) << "bob's text opened his conversation in the chat window";
    const plat::HWND input = Control(chat, CTextingDialog::kInputBox);
    ASSERT_NE(input, nullptr);
    const plat::RECT page = PageOf(chat, input);
    ASSERT_TRUE(Until([&] { return TextLines(page) >= 2; })) << "the page shows her message and his text";
    ASSERT_TRUE(TypeInto(input, "roger"));
    plat::RECT typed{};
    plat::GetWindowRect(input, &typed);
    ASSERT_TRUE(Until([&] { return TextLines(typed) == 1; })) << "the box shows her reply";
    Picture("04-chat");
    const int lines = TextLines(page);
    ASSERT_TRUE(Click(MiddleOf(Control(chat, CTextingDialog::kSend))));
    EXPECT_TRUE(LogShows("Received text_message", BobHome())) << LogText(BobHome());
    EXPECT_TRUE(Until([&] { return TextLines(page) > lines; })) << "the page shows her reply";

    // The manager's close sends the main window to the tray; a double click on the tray icon brings it back.
    const unsigned long shown = m_manager.WindowTitled(kSignedInTitle);
    m_manager.Close(shown);
    ASSERT_TRUE(Until([&] { return m_manager.Iconic(shown); })) << "closed to the tray";
    Picture("05-closed");
    ASSERT_TRUE(Until([&] {
        m_tray.Poll();
        return m_tray.Icons().size() == 1;
    })) << "the tray shows her icon";
    // The layer follows the pointer over its windows only: the tray's window is the panel's.
    m_user.Move(m_tray.IconCentreX(0), m_tray.IconCentreY());
    for (int click = 0; click < 2; ++click) {
        m_user.Button(1, true);
        m_user.Button(1, false);
    }
    ASSERT_TRUE(Until([&] { return !m_manager.Iconic(shown) && m_manager.Viewable(shown); })) << "back from the tray";
    Picture("06-back");

    // Exit from the tray's menu, by its mnemonic once the keyboard is the program's: alice signs out at the service
    // and her program ends with 0.
    m_user.Button(3, true);
    m_user.Button(3, false);
    ASSERT_TRUE(Until([&] { return ShownMenu(m_frame) != nullptr && m_user.HasFocus(kSignedInTitle); }))
        << "the tray's menu";
    m_user.Tap('x');
    EXPECT_TRUE(Until([&] { return m_aliceExit != -1; }, kExitAfterMs)) << "the program ended in time";
    EXPECT_EQ(m_aliceExit, 0);
    EXPECT_TRUE(Until([&] { return SignedOutAtTheService("alice"); }));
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
