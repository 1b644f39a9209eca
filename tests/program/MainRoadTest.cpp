#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/NullAudio.h"
#include "platform/audio/WavFileDevices.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/program/ProgramOnDisplay.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/service/ServiceMessage.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CAudioDlg.h"
#include "ui/kit/controls/CCaption.h"

namespace test {
namespace {

// The program ends within this time of the user's Exit.
constexpr std::uint32_t kExitAfterMs = 7000;
// Half of the second of tone that alice says, in loud samples as the playback device takes them.
constexpr std::size_t kHalfATone = 4000;
constexpr const char* kOptionsTitle = "OrvanTeam options";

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
    // How many of the 16-bit samples from `at` on are not silence.
    static std::size_t LoudSamples(std::string_view bytes, std::size_t at) {
        std::size_t loud = 0;
        for (; at + 1 < bytes.size(); at += 2) {
            const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
            loud += sample > 1000 || sample < -1000;
        }
        return loud;
    }
    // Whether bob played sound that is not silence into his file.
    bool BobPlayedSound() const { return LoudSamples(ReadFileBytes(BobPlayed()), 44) > 0; }
    // How many bytes alice's null playback device has played so far, on each of its openings.
    static std::vector<std::size_t> AlicePlayed() {
        std::vector<std::size_t> sizes;
        for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
            sizes.push_back(playback.played.size());
        }
        return sizes;
    }
    // How many samples of sound alice's null playback device played after it had played `before`.
    static std::size_t AliceLoudSince(const std::vector<std::size_t>& before) {
        const auto playbacks = plat::NullAudio::Instance().Playbacks();
        std::size_t loud = 0;
        for (std::size_t i = 0; i < playbacks.size(); ++i) {
            const std::vector<plat::BYTE>& played = playbacks[i].played;
            loud += LoudSamples({reinterpret_cast<const char*>(played.data()), played.size()},
                                i < before.size() ? before[i] : 0);
        }
        return loud;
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
    // Whether the screen shows `window` painted: no row of its pixels is black from end to end, as the display
    // shows a window that has not painted yet.
    bool Painted(plat::HWND window) {
        plat::RECT rect{};
        plat::GetWindowRect(window, &rect);
        const int width = rect.right - rect.left;
        const std::vector<std::uint32_t> pixels = m_user.Screenshot(rect.left, rect.top, width, rect.bottom - rect.top);
        for (std::size_t row = 0; width > 0 && row + width <= pixels.size(); row += width) {
            if (std::all_of(pixels.begin() + row, pixels.begin() + row + width,
                            [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; })) {
                return false;
            }
        }
        return width > 0;
    }
    // The child of `root`, at any depth, of the window class `name`; null when none is.
    static plat::HWND ChildOfClass(plat::HWND root, const std::wstring& name) {
        plat::HWND found = nullptr;
        plat::EnumChildWindows(root, [&](plat::HWND child) {
            std::wstring kind;
            plat::GetClassName(child, &kind);
            found = kind == name ? child : nullptr;
            return found == nullptr;
        });
        return found;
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
    // Opens the popup of her main window's menu bar whose mnemonic is `popup` and chooses its item whose mnemonic
    // is `item`, from the keyboard once the manager gave the window the focus.
    void ChooseFromTheMenuBar(std::uint32_t popup, std::uint32_t item) {
        m_manager.Focus(m_manager.WindowTitled(kSignedInTitle));
        ASSERT_TRUE(Until([&] { return m_user.HasFocus(kSignedInTitle) && plat::GetActiveWindow() == m_frame; }))
            << "her main window has the focus";
        m_user.Key(XK_Alt_L, true);
        m_user.Tap(popup);
        m_user.Key(XK_Alt_L, false);
        ASSERT_TRUE(Until([&] { return ShownMenu(m_frame) != nullptr; })) << "the menu bar's popup";
        m_user.Tap(item);
    }
    // Alice opens her history from the menu bar, in place of the contacts window: her voice message to bob, his text
    // and her reply. A double click on the voice message replays it, which her null playback device plays.
    void AliceReplaysHerVoiceMessageFromTheHistory() {
        ChooseFromTheMenuBar('v', 'h');
        ASSERT_TRUE(Until([&] { return !plat::IsWindowVisible(m_talk); })) << "the history took the contacts' place";
        const plat::HWND list = Control(m_frame, CHistoryDlg::kList);
        ASSERT_NE(list, nullptr) << "the history window shows its list";
        ASSERT_TRUE(Until([&] { return RowCount(list) == 3; })) << "her voice message, his text and her reply";
        const std::vector<std::size_t> before = AlicePlayed();
        ASSERT_TRUE(DoubleClickTheVoiceMessage(list));
        ASSERT_TRUE(Until([&] { return AliceLoudSince(before) >= kHalfATone; })) << "the replay played on her device";
        ASSERT_TRUE(Until([&] { return Painted(list); }));
        Picture("05-history");
        ASSERT_TRUE(Until([&] { return AliceReplayEnded(); })) << "the replay played to its end";
    }
    // The voice message's row is the history's first; the list's column is wider than the window.
    bool DoubleClickTheVoiceMessage(plat::HWND list) {
        plat::RECT shown{};
        plat::GetWindowRect(list, &shown);
        const plat::RECT voice = RowOnScreen(list, 0);
        if (!PointAt(Middle({shown.left, voice.top, shown.right, voice.bottom}))) {
            return false;
        }
        DoubleClick();
        return true;
    }
    // A double click where the pointer is.
    void DoubleClick() {
        for (int click = 0; click < 2; ++click) {
            m_user.Button(1, true);
            m_user.Button(1, false);
        }
    }
    // Whether her null playback device is closed again.
    static bool AliceReplayEnded() {
        const auto playbacks = plat::NullAudio::Instance().Playbacks();
        return std::all_of(playbacks.begin(), playbacks.end(),
                           [](const plat::NullPlayback& playback) { return playback.closeTick != 0; });
    }
    // Alice opens the options from the menu bar and chooses the WAV file as her playback device on the Audio page:
    // Apply stores it in her settings, OK closes the window, and the history's next replay plays into the file.
    void AliceChoosesTheWavFileForPlaybackInTheOptions() {
        ChooseFromTheMenuBar('t', 'o');
        const plat::HWND options = Shown(kOptionsTitle);
        ASSERT_NE(options, nullptr) << "the options window";
        ASSERT_TRUE(Click(MiddleOf(Control(options, CAudioDlg::kPageId))));
        const plat::HWND devices = Control(options, CAudioDlg::kPlaybackList);
        ASSERT_NE(devices, nullptr) << "the Audio page shows the playback devices";
        const auto file = static_cast<int>(plat::SendMessage(
            devices, plat::CB_FINDSTRING, static_cast<plat::WPARAM>(-1), reinterpret_cast<plat::LPARAM>(L"WAV file")));
        ASSERT_GE(file, 0) << "the WAV file is one of the devices";
        ASSERT_TRUE(Click(MiddleOf(devices)));
        ASSERT_TRUE(Until([&] { return plat::SendMessage(devices, plat::CB_GETDROPPEDSTATE, 0, 0) != 0; }));
        plat::RECT dropped{};
        plat::SendMessage(devices, plat::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<plat::LPARAM>(&dropped));
        const auto height = static_cast<int>(plat::SendMessage(devices, plat::CB_GETITEMHEIGHT, 0, 0));
        ASSERT_TRUE(Click({(dropped.left + dropped.right) / 2, dropped.top + 1 + file * height + height / 2}));
        ASSERT_TRUE(Until([&] {
            return plat::SendMessage(devices, plat::CB_GETDROPPEDSTATE, 0, 0) == 0 &&
                   plat::SendMessage(devices, plat::CB_GETCURSEL, 0, 0) == file;
        })) << "the WAV file chosen";
        const plat::HWND apply = Control(options, NAdvOpt::CAdvancedOptDlg::kApply);
        ASSERT_TRUE(Until([&] { return plat::IsWindowEnabled(apply); })) << "a change to apply";
        plat::RECT box{};
        plat::GetWindowRect(devices, &box);
        const plat::HWND caption = ChildOfClass(options, NGui::CCaption::kClassName);
        ASSERT_TRUE(Until([&] {
            return Painted(Control(options, NAdvOpt::CAdvancedOptDlg::kToolbarId)) && Painted(caption) &&
                   Painted(plat::GetParent(devices)) && TextLines(box) == 1;
        })) << "the window painted again with the device chosen";
        Picture("06-options");
        ASSERT_TRUE(Click(MiddleOf(apply)));
        ASSERT_TRUE(Until([&] { return StoredPlaybackDevice() == plat::WavFileDevices::kPlaybackName; }))
            << ReadFileBytes(SettingsFolder(m_root / "home") / "talvik.config");
        const unsigned long shown = m_manager.WindowTitled(kOptionsTitle);
        ASSERT_TRUE(Click(MiddleOf(Control(options, NAdvOpt::CAdvancedOptDlg::kOk))));
        ASSERT_TRUE(Until([&] { return !m_manager.Viewable(shown); })) << "OK closed the options";

        const plat::HWND list = Control(m_frame, CHistoryDlg::kList);
        ASSERT_TRUE(DoubleClickTheVoiceMessage(list));
        ASSERT_TRUE(Until([&] { return LoudSamples(ReadFileBytes(AlicePlayedFile()), 44) >= kHalfATone; }))
            << "the replay played into the file";
    }
    // The playback device her settings file holds.
    std::string StoredPlaybackDevice() const {
        Json::Value settings;
        std::istringstream text(ReadFileBytes(SettingsFolder(m_root / "home") / "talvik.config"));
        Json::CharReaderBuilder reader;
        std::string errors;
        return Json::parseFromStream(reader, text, &settings, &errors) && settings["PlaybackDevice"].isString()
                   ? settings["PlaybackDevice"].asString()
                   : std::string();
    }
    std::filesystem::path AlicePlayedFile() const { return m_root / "alice-played.wav"; }
    // Alice's main window, once she signed in, and her talk button, once bob is selected.
    plat::HWND m_frame = nullptr;
    plat::HWND m_talk = nullptr;
    XEmbedTrayManager m_tray{kScreenWidth - 200, 0};
    // Her WAV file device plays into this file once she chooses it.
    ScopedEnvironment m_alicePlayback{"TALVIK_PLAYBACK_WAV", AlicePlayedFile().c_str()};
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
    const unsigned long conversations = m_manager.WindowTitled("bob - conversations");
    m_manager.Close(conversations);
    ASSERT_TRUE(Until([&] { return !m_manager.Viewable(conversations); })) << "she closed the chat window";

    ASSERT_NO_FATAL_FAILURE(AliceReplaysHerVoiceMessageFromTheHistory());
    ASSERT_NO_FATAL_FAILURE(AliceChoosesTheWavFileForPlaybackInTheOptions());

    // The manager's close sends the main window to the tray; a double click on the tray icon brings it back.
    const unsigned long shown = m_manager.WindowTitled(kSignedInTitle);
    m_manager.Close(shown);
    ASSERT_TRUE(Until([&] { return m_manager.Iconic(shown); })) << "closed to the tray";
    Picture("07-closed");
    ASSERT_TRUE(Until([&] {
        m_tray.Poll();
        return m_tray.Icons().size() == 1;
    })) << "the tray shows her icon";
    // The layer follows the pointer over its windows only: the tray's window is the panel's.
    m_user.Move(m_tray.IconCentreX(0), m_tray.IconCentreY());
    DoubleClick();
    ASSERT_TRUE(Until([&] { return !m_manager.Iconic(shown) && m_manager.Viewable(shown); })) << "back from the tray";
    Picture("08-back");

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
