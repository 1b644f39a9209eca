/*
 * Drives MainFrameHotKeys through a small window on the UI harness's thread and checks what it
 * asks of its client and services. Make builds the window and the hot keys, Install registers a
 * key value, and Press puts the key down and posts the WM_HOTKEY that the window procedure passes
 * on. The hot keys then call the services, which record into the fixture, or the recording client.
 * Timer ticks come in through the same window procedure, so time must run on after Release before
 * talking can end. The last test uses the layer's own manager over an X display.
 */
#include "ui/shell/hotkeys/MainFrameHotKeys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/CHotKeyManager.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CHiddenGroup.h"
#include "foundation/CUserSettingsWin32.h"
#include "messaging/CMessageOut.h"
#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace test {
namespace {

using namespace plat;
using Talk = MainFrameHotKeys::Talk;

// The system's hot keys, which need a display: a registration holds a key until removed, a refused value makes none,
// and a press calls the value callback as WM_HOTKEY does.
class FakeHotKeyManager : public CHotKeyManager {
public:
    struct Binding {
        std::uint32_t value;
        IHotKey::ValueCallback press;
    };

    // An id without a binding, such as one removed while its message was still queued, is ignored.
    void OnHotKeyMessage(int id) override {
        if (const auto it = bindings.find(id); it != bindings.end()) {
            it->second.press(it->second.value);
        }
    }
    int AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback,
                  IHotKey::ValueCallback valueCallback) override {
        // The cast's result is used at once, so a test may install only CHotKeyDataSimple values
        // through this manager.
        const std::uint32_t value = std::dynamic_pointer_cast<CHotKeyDataSimple>(data)->GetValue();
        if (value == refused) {
            return 0;
        }
        // Counting up before use makes 1 the first id, which leaves 0 free to mean failure. Ids
        // are not reused after a removal.
        bindings[++last] = {value, std::move(valueCallback)};
        return last;
    }
    bool EnableHotKey(int, bool) override { return true; }
    bool RemoveHotKey(int id) override { return bindings.erase(id) != 0; }
    void SetKeyState(std::uint32_t, bool) override {}
    void OnRawInput(std::span<const std::uint8_t>) override {}
    void RegisterRawInput(bool, HWND, UINT) override {}
    bool CanRegister(const std::shared_ptr<IHotKeyData>&) override { return true; }
    std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>&) override { return {}; }
    std::shared_ptr<CHotKeyDataHID> TakeLearnedData() override { return nullptr; }

    // The registration of `value`, 0 when none holds it.
    int IdOf(std::uint32_t value) const {
        for (const auto& [id, binding] : bindings) {
            if (binding.value == value) {
                return id;
            }
        }
        return 0;
    }
    // The held values in order of registration, since the map sorts by id and ids only grow.
    std::vector<std::uint32_t> Values() const {
        std::vector<std::uint32_t> values;
        for (const auto& [id, binding] : bindings) {
            values.push_back(binding.value);
        }
        return values;
    }

    std::map<int, Binding> bindings;
    // At its default of 0 an empty key value is the one turned down.
    std::uint32_t refused = 0;
    int last = 0;
};

constexpr wchar_t kWindowClass[] = L"Hot key test window";

// The main window's part in it: its timers and hot keys go to the hot keys.
LRESULT HotKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until Make has stored the pointer, so messages sent while the window is being created
    // take the default path.
    auto* hotKeys = reinterpret_cast<MainFrameHotKeys*>(GetWindowLongPtr(window, GWLP_USERDATA));
    // A timer the hot keys do not claim falls through to DefWindowProc.
    if (hotKeys && message == WM_TIMER && hotKeys->OnTimer(wParam)) {
        return 0;
    }
    if (hotKeys && message == WM_HOTKEY) {
        hotKeys->OnHotKey(wParam);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class MainFrameHotKeysTest : public ::testing::Test {
protected:
    MainFrameHotKeysTest() {
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetSessionState>(SessionState::SignedIn);
    }
    ~MainFrameHotKeysTest() override {
        // Both belong to the UI thread, and the hot keys go first because they were made with this
        // window's handle.
        m_ui.OnUi([&] {
            m_hotKeys.reset();
            DestroyWindow(m_window);
        });
    }

    // `fake` false: the layer's own manager, over the display.
    void Make(bool fake = true) {
        // A window's messages go to the thread that created it, so the window must be created on
        // the UI thread, not the test's.
        m_ui.OnUi([&] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = HotKeyWindowProc;
            windowClass.lpszClassName = kWindowClass;
            RegisterClass(&windowClass);
            m_window = CreateWindowEx(0, kWindowClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
            MainFrameHotKeys::Services services;
            services.client = &m_client;
            services.talk = [this](Talk action, bool onLock) { m_talk.emplace_back(action, onLock); };
            services.selectedNames = [] { return std::vector<std::wstring>{L"bob", L"carol"}; };
            services.selectCallAlertContact = [this] { ++m_callAlertSelections; };
            services.activeChatContact = [] { return std::wstring(L"bob"); };
            if (fake) {
                services.makeManager = [this](HWND) {
                    auto manager = std::make_unique<FakeHotKeyManager>();
                    // The hot keys own the manager; the fixture keeps a plain pointer, good only
                    // while m_hotKeys lives. With `fake` false it is not set here, so Press, which
                    // looks the id up in it, cannot be used.
                    m_manager = manager.get();
                    return manager;
                };
            }
            m_hotKeys = std::make_unique<MainFrameHotKeys>(m_window, services);
            SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_hotKeys.get()));
        });
    }
    bool Install(int id, std::uint32_t value) {
        return m_ui.OnUi([&] { return m_hotKeys->InstallHotKey(id, std::make_shared<CHotKeyDataSimple>(value)); });
    }
    // The system's report of a press of the registered `value` (its key held down until `Release`).
    void Press(std::uint32_t value) {
        // The low word is the virtual key, and the modifiers in the high word are not pressed. The
        // key goes down before the message is posted, so that a poll of its state finds it held.
        InjectKey(value & 0xFFFF, true);
        const int id = m_ui.OnUi([&] { return m_manager->IdOf(value); });
        // A failed assertion leaves only Press, not the calling test, which goes on without the
        // message.
        ASSERT_NE(id, 0);
        m_ui.OnUi([&] { PostMessage(m_window, WM_HOTKEY, static_cast<WPARAM>(id), 0); });
    }
    // Posts no message: the hot keys learn of the release only when a later timer tick looks at
    // the key.
    void Release(std::uint32_t value) { InjectKey(value & 0xFFFF, false); }
    // The order of the calls matters: the third contact added here is the one the third favourite
    // key talks to.
    std::shared_ptr<BUDDY_::CBuddy> Favourite(const std::wstring& name) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_list->GetModelLockPtr());
        contact->SetInList(true);
        m_list->AddItem(contact);
        m_list->GetFavourites()->AddMember(contact);
        return contact;
    }
    // Each message begun starts one.
    void MessagesStart(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        m_client.SetResult("MessageOutBegin", std::make_shared<MESSAGING::CMessageOut>(&m_client, MESSAGING::Services{},
                                                                                       recipient, nullptr));
    }

    // Declared before m_list, which takes its address, so that the client outlives the list.
    RecordingClient m_client;
    UiHarness m_ui;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    HWND m_window = nullptr;
    std::unique_ptr<MainFrameHotKeys> m_hotKeys;
    FakeHotKeyManager* m_manager = nullptr;
    // Each call of the talk service in order: the action, and whether it came with the lock flag.
    std::vector<std::pair<Talk, bool>> m_talk;
    int m_callAlertSelections = 0;
};

// Modifiers sit in the high word and the virtual key in the low one: 2 << 16 | 0x78 gives 0x20078.
constexpr std::uint32_t kCtrlF9 = MOD_CONTROL << 16 | VK_F9;

// The key's release is polled every 200 ms from the press on; in radio-gateway mode talking is the radio's to end.
TEST_F(MainFrameHotKeysTest, TheSpeakKeyTalksUntilTheFirstTickThatFindsItUp) {
    struct Case {
        const char* name;
        std::uint64_t heldMs;
        bool gateway;
        std::uint64_t releasedAfterMs;  // since the press; 0: talking never ends
    };
    // Held for 50 ms, the key is found up by the tick at 200. Held for 60,000 ms, it is still down
    // at the tick of that moment and is found up by the next one, at 60,200.
    for (const Case& c : {Case{"let go within 200 ms", 50, false, 200},
                          Case{"held for a minute", 60'000, false, 60'200}, Case{"gateway", 50, true, 0}}) {
        SCOPED_TRACE(c.name);
        m_talk.clear();
        m_client.SetResult<&CClient::IsGatewayMode>(c.gateway);
        Make();
        ASSERT_TRUE(Install(1, kCtrlF9));
        Press(kCtrlF9);
        EXPECT_EQ(m_talk, (std::vector<std::pair<Talk, bool>>{{Talk::Press, false}}));
        m_ui.RunFor(c.heldMs);
        Release(kCtrlF9);
        const std::uint64_t end = c.releasedAfterMs ? c.releasedAfterMs : 10'000;
        // Stops 1 ms short of the expected end: for the first case 200 - 50 - 1 = 149 ms more,
        // which makes 199 since the press. The single millisecond run below then has to bring the
        // release.
        m_ui.RunFor(end - c.heldMs - 1);
        EXPECT_EQ(m_talk.size(), 1u) << "talking ended early";
        m_ui.RunFor(1);
        std::vector<std::pair<Talk, bool>> expected = {{Talk::Press, false}};
        if (c.releasedAfterMs != 0) {
            expected.emplace_back(Talk::Release, false);
        }
        EXPECT_EQ(m_talk, expected);
        // Every pass makes its own window and hot keys, so these must go before the next Make
        // overwrites the members.
        m_ui.OnUi([&] {
            m_hotKeys.reset();
            DestroyWindow(m_window);
        });
    }
}

// While a release timer runs, a second press of a hot key starts nothing.
TEST_F(MainFrameHotKeysTest, TheLockKeyTogglesAndAnotherKeyWaitsForItsRelease) {
    Make();
    ASSERT_TRUE(Install(1, kCtrlF9));
    ASSERT_TRUE(Install(2, VK_F4));
    Press(VK_F4);
    Press(kCtrlF9);
    EXPECT_EQ(m_talk, (std::vector<std::pair<Talk, bool>>{{Talk::Toggle, true}}));
    Release(kCtrlF9);
    // Five polling periods pass with F4 still down, so letting go of the ignored Ctrl+F9 must not
    // end the talking that F4 began.
    m_ui.RunFor(1000);
    EXPECT_EQ(m_talk.size(), 1u);
    Release(VK_F4);
    m_ui.RunFor(200);
    EXPECT_EQ(m_talk, (std::vector<std::pair<Talk, bool>>{{Talk::Toggle, true}, {Talk::Release, true}}));
    EXPECT_EQ(m_callAlertSelections, 1);
}

TEST_F(MainFrameHotKeysTest, FavouriteKeysTalkToTheirFavouriteUntilLetGoOrPlayTheErrorSound) {
    // Has to be set before InstallFromSettings, which chooses the favourite keys by it; in this
    // mode they are Ctrl+Alt with F1 to F9.
    m_settings->SetFavKeysMode(5);
    const auto bob = Favourite(L"bob");
    const auto carol = Favourite(L"carol");
    MessagesStart(bob);
    Make();
    m_ui.OnUi([&] { m_hotKeys->InstallFromSettings(); });
    std::vector<std::uint32_t> expected;
    for (UINT i = 0; i < 9; ++i) {
        // Runs from 0x30070 for F1 to 0x30078 for F9, as Ctrl and Alt together are 3 in the high
        // word.
        expected.push_back((MOD_CONTROL | MOD_ALT) << 16 | (VK_F1 + i));
    }
    EXPECT_TRUE(m_ui.OnUi([&] { return m_hotKeys->IsInstalled(1) && !m_hotKeys->IsInstalled(5); }))
        << "the settings' speak key, and no mixing switch without polyphony";
    for (const std::uint32_t value : expected) {
        EXPECT_NE(m_manager->IdOf(value), 0) << value;
    }
    const std::uint32_t ctrlAltF2 = expected[1];
    const std::uint32_t ctrlAltF3 = expected[2];
    // Only two favourites exist yet, so the third key has nobody to talk to: no message is begun
    // and the error sound is played instead.
    Press(ctrlAltF3);
    EXPECT_EQ(m_client.Calls("MessageOutBegin"), 0u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::PlayNotificationSound>()), 4);
    Release(ctrlAltF3);

    // Added after the keys were installed, which shows that a key finds its favourite when pressed
    // and not when installed. No time has run since the failed press, so that press must have left
    // no release timer behind, or the next one would be ignored.
    const auto third = Favourite(L"dave");
    Press(ctrlAltF3);
    ASSERT_EQ(m_client.Calls("MessageOutBegin"), 1u);
    // The prepared message is addressed to bob whoever is asked for, so the call's own argument
    // has to show that dave was chosen.
    EXPECT_EQ(
        std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::shared_ptr<CAudioSource>, std::wstring*>(
            "MessageOutBegin")),
        third);
    Press(ctrlAltF2);
    EXPECT_EQ(m_client.Calls("MessageOutBegin"), 1u) << "the first key is still down";
    Release(ctrlAltF2);
    m_ui.RunFor(1000);
    EXPECT_EQ(m_client.Calls<&CClient::StopTransmit>(), 0u);
    Release(ctrlAltF3);
    m_ui.RunFor(200);
    EXPECT_EQ(m_client.Calls<&CClient::StopTransmit>(), 1u);
    // Still the one from the failed press: the press ignored while F3 was down made no sound.
    EXPECT_EQ(m_client.Calls<&CClient::PlayNotificationSound>(), 1u);
}

TEST_F(MainFrameHotKeysTest, AnInstalledKeyIsStoredAndAClearedOneForgottenAlsoInTheSettings) {
    Make();
    ASSERT_TRUE(Install(1, kCtrlF9));
    EXPECT_TRUE(HotKeyDataEquals(m_settings->GetHotKeySpeak(), std::make_shared<CHotKeyDataSimple>(kCtrlF9)));
    // Installing under an id already in use replaces its key, so a single registration must
    // remain.
    ASSERT_TRUE(Install(1, VK_F9));
    EXPECT_EQ(m_manager->Values(), std::vector<std::uint32_t>{VK_F9}) << "the old key let go";
    EXPECT_FALSE(Install(1, 0)) << "an empty key";
    EXPECT_FALSE(Install(6, VK_F4)) << "an id without handlers";
    m_ui.OnUi([&] { m_hotKeys->ClearHotKey(1, true); });
    EXPECT_TRUE(m_manager->Values().empty());
    EXPECT_FALSE(m_ui.OnUi([&] { return m_hotKeys->IsInstalled(1); }));
    const auto stored = std::dynamic_pointer_cast<CHotKeyDataSimple>(m_settings->GetHotKeySpeak());
    // Either form counts as forgotten: no data at all, or data holding an empty key.
    EXPECT_TRUE(!stored || stored->IsEmpty());
}

// On a display the manager grabs the key on the root window, which another X client may hold already.
TEST_F(MainFrameHotKeysTest, AKeyAnotherProgramHoldsIsNotInstalledAndTheFailureLogged) {
    // Must be running before Make, because the real manager grabs its keys on this display.
    XvfbDisplay display;
    if (!display.IsRunning()) {
        GTEST_SKIP() << XvfbDisplay::kMissing;
    }
    XTestClient other;
    ASSERT_TRUE(other.Grab(XK_F9, kXControlMask));
    Make(false);
    // A grab covers one combination of key and modifiers, so Shift+F9 is free although the other
    // client holds Ctrl+F9.
    ASSERT_TRUE(Install(1, MOD_SHIFT << 16 | VK_F9));
    EXPECT_FALSE(Install(1, kCtrlF9));
    EXPECT_FALSE(m_ui.OnUi([&] { return m_hotKeys->IsInstalled(1); }));
    EXPECT_EQ(m_client.Log().Count(L"Global hotkey wasn't installed, GLE 0x00000581"), 1u);
    // X refuses a grab that another client holds, so success here proves the failed install had
    // also given up Shift+F9.
    EXPECT_TRUE(other.Grab(XK_F9, kXShiftMask)) << "the old key was let go";
    // Done here because the local display ends with the test body, before the fixture's destructor
    // would remove the hot keys.
    m_ui.OnUi([&] {
        m_hotKeys.reset();
        DestroyWindow(m_window);
    });
}

}  // namespace
}  // namespace test
