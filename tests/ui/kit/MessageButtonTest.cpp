/*
 * Drives the push-to-talk button in a dialog, with a recording client behind it, and checks when
 * it presses, releases, latches or switches voice activation. The dialog lives on the harness's UI
 * thread, so window calls and state reads go through m_ui. Open builds the dialog and subclasses
 * its button; from then on the handlers write to m_events, while calls to the client are read back
 * from its journal. Further tests compare the drawing with reference images and question the
 * accessibility proxy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/talk/CMessageButton.h"

namespace {

using namespace plat;

constexpr int kButtonId = 1029;
// The images are 160 (talk) and 48 (lock) pixels wide and 48 high: at its preferred width the lock strip
// starts at 160.
constexpr POINT kTalkPart{40, 20};
constexpr POINT kLockStrip{180, 20};

class MessageButtonTest : public testing::Test {
protected:
    MessageButtonTest() {
        // The client hands out the same settings object that m_settings holds, so EnableVox works
        // before and after Open.
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::IsGatewayMode>(false);
        m_client.SetResult<&CClient::SetVoxSwitch>(true);
    }
    ~MessageButtonTest() override {
        // A window has to be destroyed on the thread that created it, so the teardown runs there,
        // while the harness still stands.
        m_ui.OnUi([&] {
            DestroyWindow(m_dialog);
            m_button.reset();
        });
    }

    // A dialog with the button (given width, preferred when 0) and an OK button after it in the tab order.
    void Open(int width = 0) {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.rect = {0, 0, 200, 100};
        dialog.items = {{L"BUTTON", kButtonId, L"", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, {5, 5, 60, 35}},
                        {L"BUTTON", IDOK, L"OK", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, {5, 70, 60, 85}}};
        // The fixture travels as the init parameter; Proc stores it so that a static function can
        // reach m_cancels.
        m_dialog = m_ui.CreateDialog(dialog, &Proc, reinterpret_cast<LPARAM>(this));
        ASSERT_NE(m_dialog, nullptr);
        m_ui.OnUi([&] {
            m_button = std::make_shared<CMessageButton>(&m_client);
            // The control takes over the template's window. Images are loaded before the sizing
            // below, which asks for the preferred width and height.
            m_button->SubclassWindow(GetDlgItem(m_dialog, kButtonId));
            m_button->LoadImages();
            m_button->SetHandlers(
                [this](int source) {
                    m_events.push_back("press " + std::to_string(source));
                    // Mouse presses record source 1, keys and pointer messages 0. The capture
                    // keeps moves and the release coming when the mouse leaves the button.
                    if (source == CMessageButton::kMouse) {
                        m_button->BeginMouseCapture();
                    }
                    return true;
                },
                [this] { m_events.push_back("release"); });
            SetWindowPos(m_button->GetHwnd(), nullptr, 0, 0, width ? width : m_button->GetPreferredWidth(),
                         m_button->GetPreferredHeight(), SWP_NOZORDER);
            // The key tests need the focus here; the rendering tests move it away again.
            SetFocus(m_button->GetHwnd());
        });
    }
    HWND Button() { return m_button->GetHwnd(); }
    // A state of the button, read on its thread.
    bool Is(bool (CMessageButton::*state)() const) {
        return m_ui.OnUi([&] { return (*m_button.*state)(); });
    }
    void Mouse(UINT message, POINT client) {
        m_ui.OnUi([&] { test::input::Mouse(message, Button(), client); });
    }
    void Key(UINT vk, bool down) {
        m_ui.OnUi([&] { InjectKey(vk, down); });
    }
    void EnableVox(bool on) { m_settings->SetVoxEnabled(on); }
    std::vector<std::tuple<bool, bool>> VoxSwitches() {
        std::vector<std::tuple<bool, bool>> switches;
        // A call's index in the journal is also the index of its arguments. The first value of
        // each pair tells whether voice activation goes on.
        for (std::size_t i = 0; i < m_client.Journal().size(); ++i) {
            if (m_client.Journal()[i] == "SetVoxSwitch") {
                switches.push_back(m_client.ArgsAt<bool, bool>(i));
            }
        }
        return switches;
    }

    static INT_PTR Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtr(hwnd, GWLP_USERDATA, lParam);
            // Zero keeps the dialog manager from choosing the focus, which Open sets itself.
            return 0;
        }
        // Null for messages that come before WM_INITDIALOG has stored the pointer, hence the check
        // before its use.
        auto* self = reinterpret_cast<MessageButtonTest*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        LRESULT result = 0;
        // Windows asks the parent to draw an owner-drawn button; the request is passed back so
        // that the button paints itself.
        if (message == WM_DRAWITEM) {
            return ReflectNotification(hwnd, message, wParam, lParam, result) ? result : 0;
        }
        if (self && message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            ++self->m_cancels;
            return 1;
        }
        return 0;
    }

    // Members go in reverse order, so the harness outlasts the others, and m_client outlasts
    // m_button, which was given its address.
    test::UiHarness m_ui;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<CMessageButton> m_button;
    HWND m_dialog = nullptr;
    std::vector<std::string> m_events;
    int m_cancels = 0;
};

TEST_F(MessageButtonTest, ADisabledButtonIgnoresTogglesButItsLockStripStillSwitchesVoiceActivation) {
    Open();
    // This disables the window itself, and Toggle then refuses without an event or a call to the
    // client.
    m_ui.OnUi([&] { m_button->SetTalkAllowed(false); });
    EXPECT_FALSE(m_ui.IsEnabled(Button()));
    EXPECT_FALSE(m_ui.OnUi([&] { return m_button->Toggle(false); }));
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_client.Calls<&CClient::SetVoxSwitch>(), 0u);

    // Switched on after the button was opened: the setting counts as it stands at the press.
    EnableVox(true);
    // The window system sends a disabled window no mouse: the press comes as a message of its own.
    m_ui.OnUi([&] { SendMessage(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kLockStrip.x, kLockStrip.y)); });
    EXPECT_EQ(VoxSwitches(), (std::vector<std::tuple<bool, bool>>{{true, true}}));
    // Voice activation lights the strip without counting as a press, so the press handler was not
    // called.
    EXPECT_TRUE(Is(&CMessageButton::IsLockHot));
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_TRUE(m_events.empty());
    // No button-up follows, so a capture left by the press is given up here.
    m_ui.OnUi([&] { ReleaseCapture(); });
}

TEST_F(MessageButtonTest, TalkForbiddenWhilePressedDisablesTheButtonOnlyAtTheRelease) {
    Open();
    Mouse(WM_LBUTTONDOWN, kTalkPart);
    ASSERT_TRUE(Is(&CMessageButton::IsPressed));
    // A disabled window gets no mouse, so disabling at once would lose the release and leave the
    // talk running.
    m_ui.OnUi([&] { m_button->SetTalkAllowed(false); });
    EXPECT_TRUE(m_ui.IsEnabled(Button()));
    Mouse(WM_LBUTTONUP, kTalkPart);
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_FALSE(m_ui.IsEnabled(Button()));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 1", "release"}));
}

TEST_F(MessageButtonTest, ReleasedOverTheLockStripItLatchesAndTheNextClickStopsWithoutCapture) {
    Open();
    Mouse(WM_LBUTTONDOWN, kTalkPart);
    // Where the button is let go decides: over the talk part the talk ends, over the strip it goes
    // on without the mouse.
    Mouse(WM_MOUSEMOVE, kLockStrip);
    EXPECT_TRUE(Is(&CMessageButton::IsLockHot));
    Mouse(WM_LBUTTONUP, kLockStrip);
    EXPECT_TRUE(Is(&CMessageButton::IsPressed));
    EXPECT_TRUE(Is(&CMessageButton::IsLatched));
    EXPECT_EQ(m_events, std::vector<std::string>{"press 1"});
    // The capture belongs to a thread, so it is read on the UI thread. A latched button has to
    // give it up, or it would keep taking clicks meant for other windows.
    EXPECT_EQ(m_ui.OnUi([] { return GetCapture(); }), nullptr);

    // This click only ends the latched talk: it calls no press handler, so nothing takes the
    // capture.
    Mouse(WM_LBUTTONDOWN, kTalkPart);
    EXPECT_EQ(m_ui.OnUi([] { return GetCapture(); }), nullptr);
    Mouse(WM_LBUTTONUP, kTalkPart);
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_FALSE(Is(&CMessageButton::IsLatched));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 1", "release"}));
    EXPECT_EQ(VoxSwitches(), (std::vector<std::tuple<bool, bool>>{{false, true}, {false, true}}))
        << "plain mode keeps voice activation off";
}

TEST_F(MessageButtonTest, ReleasedOverTheLockStripWithVoxItSwitchesVoiceActivationOn) {
    // The same gesture as in the latch test, but with the setting on, the release ends the talk
    // and voice activation takes over instead of a latch.
    EnableVox(true);
    Open();
    Mouse(WM_LBUTTONDOWN, kTalkPart);
    Mouse(WM_MOUSEMOVE, kLockStrip);
    Mouse(WM_LBUTTONUP, kLockStrip);
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_TRUE(Is(&CMessageButton::IsLockHot));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 1", "release"}));
    EXPECT_EQ(VoxSwitches(), (std::vector<std::tuple<bool, bool>>{{true, true}}));
}

TEST_F(MessageButtonTest, EnterPressesOnceWhateverItsRepeatsAndEscapeCancelsTheDialog) {
    Open();
    // A held key repeats its key-down; the second and third find the button already pressed and
    // must not start another talk.
    Key(VK_RETURN, true);
    Key(VK_RETURN, true);
    Key(VK_RETURN, true);
    EXPECT_TRUE(Is(&CMessageButton::IsPressed));
    EXPECT_EQ(m_events, std::vector<std::string>{"press 0"});
    Key(VK_RETURN, false);
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 0", "release"}));

    // Escape goes through the dialog's key handling and reaches Proc as IDCANCEL, so the button
    // adds no event.
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(m_cancels, 1);
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(MessageButtonTest, LosingTheFocusDuringAKeyPressReleasesIt) {
    Open();
    Key(VK_SPACE, true);
    ASSERT_TRUE(Is(&CMessageButton::IsPressed));
    // The key-up will go to the newly focused window, so losing the focus must itself end the
    // talk.
    m_ui.Focus(m_dialog, IDOK);
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 0", "release"}));
    Key(VK_SPACE, false);
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(MessageButtonTest, TabAndArrowsWalkTheDialog) {
    Open();
    m_ui.Press(VK_TAB);
    EXPECT_EQ(m_ui.OnUi([] { return GetFocus(); }), m_ui.Item(m_dialog, IDOK));
    m_ui.Focus(m_dialog, kButtonId);
    // The dialog has two items, so going left from the first lands on the last.
    m_ui.Press(VK_LEFT);
    EXPECT_EQ(m_ui.OnUi([] { return GetFocus(); }), m_ui.Item(m_dialog, IDOK)) << "the walk wraps";
    EXPECT_TRUE(m_events.empty());
}

TEST_F(MessageButtonTest, PointerMessagesPressAndReleaseAsAnExternalTalkState) {
    Open();
    // Pointer messages carry screen coordinates, where the mouse messages above carry client ones.
    const POINT screen = m_ui.OnUi([&] {
        POINT point = kTalkPart;
        ClientToScreen(Button(), &point);
        return point;
    });
    // The 1 in wParam is the pointer id, the same for down, update and up, so they belong to one
    // contact.
    m_ui.OnUi([&] { PostMessage(Button(), WM_POINTERDOWN, 1, MAKELPARAM(screen.x, screen.y)); });
    EXPECT_TRUE(Is(&CMessageButton::IsPressed));
    m_ui.OnUi([&] { PostMessage(Button(), WM_POINTERUPDATE, 1, MAKELPARAM(screen.x, screen.y)); });
    m_ui.OnUi([&] { PostMessage(Button(), WM_POINTERDOWN, 1, MAKELPARAM(screen.x, screen.y)); });
    EXPECT_EQ(m_events, std::vector<std::string>{"press 0"}) << "a second down changes nothing";
    m_ui.OnUi([&] { PostMessage(Button(), WM_POINTERUP, 1, MAKELPARAM(screen.x, screen.y)); });
    EXPECT_FALSE(Is(&CMessageButton::IsPressed));
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 0", "release"}));
}

struct WidthCase {
    const char* name;
    int width;
    const char* reference;
};

TEST_F(MessageButtonTest, NarrowerThanItsImagesItCutsTheTalkImagesCentre) {
    const WidthCase cases[] = {
        {"preferred", 0, "message-button-wide.png"},
        {"narrowed", 140, "message-button-narrowed.png"},
        {"narrowest", 80, "message-button-narrowest.png"},
    };
    for (const auto& c : cases) {
        Open(c.width);
        m_ui.OnUi([&] { SetFocus(m_dialog); });  // no focus cue
        EXPECT_TRUE(m_ui.MatchesReference(Button(), std::string(TALVIK_UI_KIT_REFERENCES "/") + c.reference)) << c.name;
        // Open overwrites m_dialog and m_button, so each round takes its own down first.
        m_ui.OnUi([&] {
            DestroyWindow(m_dialog);
            m_button.reset();
        });
    }
}

TEST_F(MessageButtonTest, TheNarrowestKeepsBothEdgesOfTheTalkImage) {
    const auto render = [&](int width) {
        Open(width);
        return m_ui.OnUi([&] {
            SetFocus(m_dialog);
            // Paints what is still pending before the picture is taken.
            UpdateWindow(Button());
            auto bitmap = std::unique_ptr<BitmapObject>(RenderWindow(Button()));
            DestroyWindow(m_dialog);
            m_button.reset();
            return bitmap;
        });
    };
    const auto wide = render(0);
    const auto narrow = render(80);
    // Pixels lie row by row, and each image is indexed by its own width since the two differ.
    const auto pixel = [](const BitmapObject& image, int x, int y) { return image.pixels[y * image.width + x]; };
    constexpr int kEdge = 15;
    constexpr int kTalkWidth = 160;
    constexpr int kNarrowLockLeft = 48;  // the lock strip keeps its own width from the left
    for (int y = 0; y < wide->height; ++y) {
        for (int x = 0; x < kEdge; ++x) {
            ASSERT_EQ(pixel(*narrow, x, y), pixel(*wide, x, y)) << "left edge at " << x << ", " << y;
            // x runs from 0 to 14, so narrow columns 33 to 47 are compared with wide columns 145
            // to 159, the end of the talk image in both.
            ASSERT_EQ(pixel(*narrow, kNarrowLockLeft - kEdge + x, y), pixel(*wide, kTalkWidth - kEdge + x, y))
                << "right edge at " << x << ", " << y;
        }
    }
}

// The proxy's answers for the whole button (0), the talk part (1) and the lock strip (2).
TEST_F(MessageButtonTest, ItsProxyNamesItsPartsAndTellsWhichArePressed) {
    Open();
    // The test owns the reference it gets here and gives it back with Release at the end.
    IAccessible* proxy = m_ui.OnUi([&] {
        void* found = nullptr;
        AccessibleObjectFromWindow(Button(), OBJID_CLIENT, IID::IAccessible, &found);
        return static_cast<IAccessible*>(found);
    });
    ASSERT_NE(proxy, nullptr);
    const auto names = m_ui.OnUi([&] {
        std::vector<std::wstring> all;
        for (LONG child = 0; child <= 2; ++child) {
            std::wstring name;
            EXPECT_EQ(proxy->get_accName(VariantI4(child), &name), S_OK);
            all.push_back(name);
        }
        return all;
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Push to talk", L"Push to talk", L"Lock to talk"}));
    const auto pressedChildren = [&] {
        return m_ui.OnUi([&] {
            std::vector<LONG> pressed;
            for (LONG child = 0; child <= 2; ++child) {
                VARIANT state;
                EXPECT_EQ(proxy->get_accState(VariantI4(child), &state), S_OK);
                if (state.lVal & STATE_SYSTEM_PRESSED) {
                    pressed.push_back(child);
                }
            }
            return pressed;
        });
    };
    EXPECT_TRUE(pressedChildren().empty());
    Mouse(WM_LBUTTONDOWN, kTalkPart);
    // The whole button counts as pressed along with the part that is.
    EXPECT_EQ(pressedChildren(), (std::vector<LONG>{0, 1}));
    Mouse(WM_LBUTTONUP, kTalkPart);

    EnableVox(true);
    // Acts like a click on the lock strip: with the setting on, the strip rather than the talk
    // part shows as pressed.
    m_ui.OnUi([&] { EXPECT_EQ(proxy->accDoDefaultAction(VariantI4(2)), S_OK); });
    EXPECT_EQ(pressedChildren(), (std::vector<LONG>{0, 2}));
    const std::wstring action = m_ui.OnUi([&] {
        std::wstring text;
        proxy->get_accDefaultAction(VariantI4(1), &text);
        return text;
    });
    EXPECT_EQ(action, L"push button");

    m_ui.OnUi([&] {
        // The proxy outlives its window and then answers CO_E_OBJNOTCONNECTED. It still has to be
        // released, after the last call on it.
        DestroyWindow(m_dialog);
        std::wstring name;
        EXPECT_EQ(proxy->get_accName(VariantI4(0), &name), CO_E_OBJNOTCONNECTED);
        VARIANT state;
        EXPECT_EQ(proxy->get_accState(VariantI4(1), &state), CO_E_OBJNOTCONNECTED);
        proxy->Release();
    });
}

}  // namespace
