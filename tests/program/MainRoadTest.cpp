#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/NullAudio.h"
#include "platform/ui/Window.h"
#include "tests/program/ProgramOnDisplay.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace test {
namespace {

// The main road as a user walks it: alice's `talvik` on a display, bob's headless beside it, both at the local
// service; each step's screen is kept as a picture.
class MainRoadTest : public ProgramOnDisplayTest {
protected:
    // Alice starts her program, signs in through its panel, sees bob's row turn green as his program signs in and
    // selects him: her talk button talks to him.
    void AliceSelectsBobOnline() {
        StartAlice();
        const plat::HWND frame = SignInAlice("01-sign-in");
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
