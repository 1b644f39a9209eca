/*
 * Drives the hot keys options page with injected keys and mouse buttons against a
 * RecordingHotKeyHost, which notes the calls that install or clear a key. Opening the page clears
 * the action keys, so that they can be pressed for a capture without setting off their action. A
 * Set button starts a capture, and a completed one changes the row. Apply only accepts the rows;
 * the keys are installed and stored when the window closes. Most checks on keys therefore look at
 * the calls made at the close, and the settings are read after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/input/KeyNames.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Subclass.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "tests/ui/dialogs/RecordingHotKeyHost.h"
#include "ui/dialogs/options/CHotkeysDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;
using NAdvOpt::CHotkeysDlg;

// An action's row has a check box, a text naming its key and a Set button, each with its own
// control id.
constexpr int kSpeak = 1051;
constexpr int kSpeakText = 1041;
constexpr int kSpeakSet = 1045;
constexpr int kLock = 1039;
constexpr int kLockText = 1044;
constexpr int kLockSet = 1046;
constexpr int kMixing = 1251;
constexpr int kMixingSet = 1453;
constexpr int kFavouritesLabel = 1363;
constexpr int kFavourites = 1362;
// Scroll Lock, the key the push-to-talk row starts with in these tests. In decimal it is 145, the
// number the policy test writes.
constexpr UINT kScrollLock = 0x91;
// Modifier flags above the key code, as CHotKeyDataSimple takes them: Ctrl + Shift + A is 0x60041.
constexpr std::uint32_t kHotkeysPageCtrl = 2 << 16;
constexpr std::uint32_t kHotkeysPageShift = 4 << 16;

// Keys are compared by their JSON text, because the page and the settings may hold different
// objects for the same key.
std::string Json(const std::shared_ptr<IHotKeyData>& key) {
    return test::HotKeyJson(key);
}

std::shared_ptr<IHotKeyData> Simple(std::uint32_t value) {
    return std::make_shared<CHotKeyDataSimple>(value);
}

// Expected names are asked for at run time, so the tests do not depend on the names one keyboard
// layout gives its keys.
std::wstring Name(UINT key) {
    return GetKeyName(key);
}

// The host outlives the options window, whose pages call it to the end, as the main window does.
struct HotKeyHostFirst {
    test::RecordingHotKeyHost m_host;
};

// The order of the bases matters: HotKeyHostFirst is built first and destroyed last, so m_host is
// still there while OptionPagesFixture takes its window down.
class HotkeysPageTest : protected HotKeyHostFirst, public test::OptionPagesFixture {
protected:
    HotkeysPageTest() {
        // Pages get the same services as usual except for the hot key host. The change is made in
        // a copy, as the services come in by const reference.
        m_factory = [this](int id, const PageServices& services) {
            PageServices chosen = services;
            chosen.hotKeys = &m_host;
            return NAdvOpt::MakeOptionPage(id, chosen);
        };
        m_settings->SetHotKeySpeak(Simple(kScrollLock));
        // A null key means that the row has none: it shows Disabled, its box is unchecked and its
        // Set button is off. Tests that capture into the lock row store a key for it first.
        m_settings->SetHotKeyLock(nullptr);
        m_settings->SetHotKeyReplay(nullptr);
        m_settings->SetHotKeyAC(nullptr);
        m_settings->SetHotKeyChorus(nullptr);
        m_settings->SetFavKeysMode(0);
    }

    // The page, with its reports of a change to the options window counted from here on.
    HWND OpenPage() {
        const HWND page = OptionPagesFixture::OpenPage(CHotkeysDlg::kPageId);
        // Takes the calls made while loading and leaves the host's list empty, so that tests can
        // look at either part alone.
        m_loadCalls = std::exchange(m_host.calls, {});
        m_notified = 0;
        // The counter is attached only after the page has loaded, so m_notified starts at 0 and
        // counts changes made by the test. It has to be done for each opening.
        m_ui.OnUi([this] { detail::Subclass(m_window, &CountNotified, reinterpret_cast<LONG_PTR>(&m_notified)); });
        return page;
    }
    // The counter's address travels as the value of the subclass, since a window procedure has no
    // access to the fixture. The message is passed on in any case, so the options window still
    // reacts to it, for example by enabling Apply.
    static LRESULT CountNotified(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == CPageDlg::UM_MODIFIED) {
            ++*reinterpret_cast<int*>(detail::SubclassValue(hwnd, &CountNotified));
        }
        return detail::CallSubclassed(&CountNotified, hwnd, message, wParam, lParam);
    }
    void Key(UINT key, bool down) {
        m_ui.OnUi([&] { InjectKey(key, down); });
    }
    void Stroke(UINT key) {
        Key(key, true);
        Key(key, false);
    }
    // Calls the function the page left with the host, so it works only during a capture. Before
    // and after one the host has no such function.
    void Mouse(UINT button, bool pressed) {
        m_ui.OnUi([&] { m_host.mouse(button, pressed); });
    }
    // What the host was asked from the page's end on.
    std::vector<std::string> CallsAtClose() {
        // Drops what was recorded earlier, so only calls made by closing are returned. The list is
        // empty again afterwards, ready for a test that opens the page once more.
        m_host.calls.clear();
        Close();
        return std::exchange(m_host.calls, {});
    }
    // Keeps the matching calls in their order. Callers end the prefix with a space, because
    // "install 1" without it would also match the favourites' "install 101".
    static std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.starts_with(prefix)) {
                found.push_back(call);
            }
        }
        return found;
    }

    // The host's calls from the opening of the page, apart from those the test causes later.
    std::vector<std::string> m_loadCalls;
    // How many changes the page has reported to the options window since OpenPage.
    int m_notified = 0;
};

TEST_F(HotkeysPageTest, LoadUnregistersTheActionKeysAndShowsTheStoredOnes) {
    const HWND page = OpenPage();
    // The whole list is compared, so the order counts too: the mixing key, 5, is cleared before 4.
    // It is cleared even though its row is hidden without polyphony.
    EXPECT_EQ(m_loadCalls, (std::vector<std::string>{"clear 1", "clear 2", "clear 3", "clear 5", "clear 4"}));
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
    EXPECT_EQ(m_ui.CheckState(page, kSpeak), BST_CHECKED);
    EXPECT_TRUE(m_ui.IsEnabled(page, kSpeakSet));
    EXPECT_EQ(m_ui.Text(page, kSpeak), L"&Push-to-talk");
    EXPECT_EQ(m_ui.Text(page, kLockText), L"Disabled");
    EXPECT_EQ(m_ui.CheckState(page, kLock), BST_UNCHECKED);
    EXPECT_FALSE(m_ui.IsEnabled(page, kLockSet));
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    EXPECT_FALSE(m_ui.IsVisible(page, kMixing));
    EXPECT_FALSE(m_ui.IsVisible(page, kMixingSet));
    EXPECT_EQ(Entries(page, kFavourites),
              (std::vector<std::wstring>{L"Do not use hotkeys", L"Numpad 1 .. 9", L"Ctrl + Numpad 1 .. 9",
                                         L"Ctrl + Alt + Numpad 1 .. 9", L"Ctrl + Function keys F1 .. F9",
                                         L"Ctrl + Alt + Function keys F1 .. F9", L"Function keys F1 .. F9"}));
    EXPECT_EQ(m_ui.Send(page, kFavourites, CB_GETCURSEL), 0);
    EXPECT_FALSE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply)) << "loading is no change";
}

TEST_F(HotkeysPageTest, CtrlShiftAHeldShowsTheNamesAndReleasingAStoresTheKey) {
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Cancel");
    EXPECT_EQ(m_ui.Text(page, kSpeakText), L"Press new hotkey ...");
    // A capture listens in three ways at once: keys arrive at the page, HID buttons come through
    // the manager's learning and mouse buttons through the host's function. All of them must end
    // with the capture, as checked further down.
    EXPECT_TRUE(m_host.manager.learning);
    EXPECT_EQ(m_host.manager.learnWindow, page);
    EXPECT_EQ(m_host.manager.learnMessage, CHotkeysDlg::UM_HID_LEARNT);
    EXPECT_TRUE(m_host.mouse);
    Key(VK_CONTROL, true);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(VK_CONTROL) + L" + ");
    Key(VK_SHIFT, true);
    Key('A', true);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(VK_CONTROL) + L" + " + Name(VK_SHIFT) + L" + " + Name('A') + L" +");
    // Nothing is reported while the keys are held, as another key could still replace A.
    EXPECT_EQ(m_notified, 0);
    Key('A', false);
    EXPECT_EQ(m_notified, 1);
    // The release of A has completed the capture, so letting go of the modifiers must neither
    // change the key nor report a second time.
    Key(VK_SHIFT, false);
    Key(VK_CONTROL, false);
    EXPECT_EQ(m_notified, 1);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(VK_CONTROL) + L" + " + Name(VK_SHIFT) + L" + " + Name('A'));
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    EXPECT_FALSE(m_host.manager.learning);
    EXPECT_FALSE(m_host.mouse);
    Apply();
    EXPECT_EQ(Json(m_settings->GetHotKeySpeak()), Json(Simple(kScrollLock))) << "Apply stores no key";
    // The key reaches the host and the settings only through the close, after Apply has accepted
    // it.
    EXPECT_EQ(Starting(CallsAtClose(), "install 1 "),
              (std::vector<std::string>{"install 1 " + Json(Simple(kHotkeysPageCtrl | kHotkeysPageShift | 'A'))}));
    EXPECT_EQ(Json(m_settings->GetHotKeySpeak()), Json(Simple(kHotkeysPageCtrl | kHotkeysPageShift | 'A')));
}

TEST_F(HotkeysPageTest, ALoneModifierOrASecondClickEndsTheCaptureAndKeepsTheOldKey) {
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    // Ctrl alone has no key code, so its release ends the capture without a new key and the old
    // name comes back.
    Key(VK_CONTROL, true);
    Key(VK_CONTROL, false);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    m_ui.Click(page, kSpeakSet);
    // During a capture the button reads Cancel, and this second click ends it.
    m_ui.Click(page, kSpeakSet);
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
    EXPECT_FALSE(m_host.manager.learning);
    // With the capture over, a stroke must not be taken as a hot key any more.
    Stroke('B');
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
    EXPECT_EQ(m_notified, 0);
    // The unchanged key is installed again at the close, because loading the page cleared it.
    EXPECT_EQ(Starting(CallsAtClose(), "install 1 "),
              (std::vector<std::string>{"install 1 " + Json(Simple(kScrollLock))}));
}

// While capturing, the Set button wants every key, so that the dialog's own keys become hot keys too instead of
// moving the focus or closing the window.
TEST_F(HotkeysPageTest, TabEscapeAndEnterAreCapturedLikeAnyKey) {
    for (const UINT key : {VK_TAB, VK_ESCAPE, VK_RETURN}) {
        // Stored anew in each round, since the close of the round before has stored the captured
        // key. The row needs some key, or its Set button would be disabled.
        m_settings->SetHotKeyLock(Simple('L'));
        const HWND page = OpenPage();
        m_ui.Click(page, kLockSet);
        Stroke(key);
        EXPECT_EQ(m_ui.Text(page, kLockText), Name(key)) << key;
        EXPECT_TRUE(m_ui.OnUi([&] { return IsWindow(m_window); })) << key;
        Apply();
        // The trailing space keeps the favourites out, and the one remaining call must carry the
        // captured key without modifiers.
        EXPECT_EQ(Starting(CallsAtClose(), "install 2 "), (std::vector<std::string>{"install 2 " + Json(Simple(key))}));
    }
}

TEST_F(HotkeysPageTest, AClickOnAnotherSetButtonMovesTheCaptureThere) {
    m_settings->SetHotKeyLock(Simple('L'));
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    m_ui.Click(page, kLockSet);
    // The first row is cancelled and not completed: it shows its old key again, and the stroke
    // below goes to the lock row alone.
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
    EXPECT_EQ(m_ui.Text(page, kLockSet), L"Cancel");
    Stroke('M');
    EXPECT_EQ(m_ui.Text(page, kLockText), Name('M'));
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock));
}

TEST_F(HotkeysPageTest, TheLeftButtonAloneDoesNotCompleteButWithCtrlItDoes) {
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    ASSERT_TRUE(m_host.mouse);
    Mouse(VK_LBUTTON, true);
    // The release of the left button alone leaves the capture running, so the button still reads
    // Cancel and the text still ends in a plus.
    Mouse(VK_LBUTTON, false);
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Cancel");
    EXPECT_EQ(m_ui.Text(page, kSpeakText), L"Left mouse button +");
    Key(VK_CONTROL, true);
    Mouse(VK_LBUTTON, true);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(VK_CONTROL) + L" + Left mouse button +");
    // With Ctrl in the value the release of the button does complete. Ctrl is let go only
    // afterwards, too late to change the key.
    Mouse(VK_LBUTTON, false);
    Key(VK_CONTROL, false);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(VK_CONTROL) + L" + Left mouse button");
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    Apply();
    CallsAtClose();
    EXPECT_EQ(Json(m_settings->GetHotKeySpeak()), Json(Simple(kHotkeysPageCtrl | VK_LBUTTON)));
}

TEST_F(HotkeysPageTest, ASideButtonAloneCompletes) {
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    // Unlike the left button, a side button needs no modifier: its release completes the capture
    // and reports one change.
    Mouse(VK_XBUTTON1, true);
    Mouse(VK_XBUTTON1, false);
    EXPECT_EQ(m_ui.Text(page, kSpeakText), L"X1 mouse button");
    EXPECT_EQ(m_notified, 1);
}

TEST_F(HotkeysPageTest, AKeyAnotherCheckedRowHoldsIsRefusedAndTheOldKeyStays) {
    m_settings->SetHotKeyLock(Simple('L'));
    const HWND page = OpenPage();
    m_ui.Click(page, kLockSet);
    // Scroll Lock belongs to the checked push-to-talk row, so the lock row goes back to L. A
    // refused key is no change, hence no report.
    Stroke(kScrollLock);
    EXPECT_EQ(m_ui.Text(page, kLockText), Name('L'));
    EXPECT_EQ(m_ui.Text(page, kLockSet), L"Set");
    EXPECT_EQ(m_notified, 0);
    // Once the other row is unchecked its key is free.
    m_ui.Click(page, kSpeak);
    m_ui.Click(page, kLockSet);
    Stroke(kScrollLock);
    EXPECT_EQ(m_ui.Text(page, kLockText), Name(kScrollLock));
}

// Checking a row without a key gives it the default push-to-talk key, through the check a captured key gets: held
// by another row, the key is kept but shown as a conflict.
TEST_F(HotkeysPageTest, CheckingARowWithoutAKeyGivesItTheDefaultThroughTheDuplicateCheck) {
    // The default is asked from the settings and not written down here, so the test follows it if
    // it changes. Reading its value this way requires the default to be a CHotKeyDataSimple.
    const std::shared_ptr<IHotKeyData> fallback = m_settings->MakeDefaultHotKeySpeak();
    const auto value = std::dynamic_pointer_cast<CHotKeyDataSimple>(fallback)->GetValue();
    const struct {
        std::uint32_t speak;
        std::wstring lockText;
    } cases[] = {
        {value, Name(value) + L" Conflict"},
        {'Q', Name(value)},
    };
    for (const auto& c : cases) {
        m_settings->SetHotKeySpeak(Simple(c.speak));
        const HWND page = OpenPage();
        m_ui.Click(page, kLock);
        EXPECT_TRUE(m_ui.IsEnabled(page, kLockSet));
        EXPECT_EQ(m_ui.Text(page, kLockText), c.lockText);
        // OpenPage sets the counter back to 0, so this is the one click of the current round.
        EXPECT_EQ(m_notified, 1);
        // Unchecking hides the key behind Disabled and locks the Set button again.
        m_ui.Click(page, kLock);
        EXPECT_EQ(m_ui.Text(page, kLockText), L"Disabled");
        EXPECT_FALSE(m_ui.IsEnabled(page, kLockSet));
        Close();
    }
}

TEST_F(HotkeysPageTest, AKeyTheManagerCannotRegisterIsTakenWithTheConflictText) {
    // The manager refuses this key, which is a different case from a key held by another row: the
    // row takes it, shows the conflict and still asks for it to be installed at the close.
    m_host.manager.refused.insert(Json(Simple('Q')));
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    Stroke('Q');
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name('Q') + L" Conflict");
    Apply();
    EXPECT_EQ(Starting(CallsAtClose(), "install 1 "), (std::vector<std::string>{"install 1 " + Json(Simple('Q'))}));
}

TEST_F(HotkeysPageTest, AStoredKeyTheManagerCannotRegisterShowsTheConflictText) {
    // Has to come before OpenPage, since the conflict is already found while the stored keys are
    // loaded.
    m_host.manager.refused.insert(Json(Simple(kScrollLock)));
    const HWND page = OpenPage();
    EXPECT_EQ(m_ui.Text(page, kSpeakText), Name(kScrollLock) + L" Conflict");
}

TEST_F(HotkeysPageTest, ALearntHidButtonIsStoredWithTheManagersText) {
    const HWND page = OpenPage();
    m_ui.Click(page, kSpeakSet);
    const auto button = std::make_shared<CHotKeyDataHID>(0x0C45, 0x7403, 1, CHotKeyDataHID::Report{1, 4});
    // The button must be in place before the message is posted, because the message carries no
    // data and the page asks the manager for what was learnt.
    m_host.manager.learnt = button;
    // Window and message are those the page gave when the capture began, so this also checks that
    // it listens to its own message.
    m_ui.OnUi([&] { PostMessage(m_host.manager.learnWindow, CHotkeysDlg::UM_HID_LEARNT, 0, 0); });
    // The text comes from the manager, as a HID button has no key name to show.
    EXPECT_EQ(m_ui.Text(page, kSpeakText), L"Foot switch");
    EXPECT_EQ(m_ui.Text(page, kSpeakSet), L"Set");
    EXPECT_FALSE(m_host.manager.learning);
    EXPECT_EQ(m_notified, 1);
    Apply();
    EXPECT_EQ(Starting(CallsAtClose(), "install 1 "), (std::vector<std::string>{"install 1 " + Json(button)}));
    EXPECT_EQ(Json(m_settings->GetHotKeySpeak()), Json(button));
}

TEST_F(HotkeysPageTest, TheEndInstallsTheKeysAsAppliedOrLoadedAndTheFavouritesFamily) {
    // Builds the calls for the nine favourites, which are numbered from 101: with VK_F1 and no
    // modifiers the first is install 101 with F1 and the last is install 109 with F9.
    const auto keys = [](std::uint32_t first, std::uint32_t modifiers) {
        std::vector<std::string> calls;
        for (std::uint32_t i = 0; i < 9; ++i) {
            calls.push_back("install " + std::to_string(101 + i) + " " + Json(Simple(modifiers | (first + i))));
        }
        return calls;
    };
    const std::vector<std::string> cleared{"clear 101", "clear 102", "clear 103", "clear 104", "clear 105",
                                           "clear 106", "clear 107", "clear 108", "clear 109"};
    // At the close a row without a key is cleared and not skipped. Number 5 is missing here,
    // although loading clears it, because polyphony is off.
    const std::vector<std::string> loaded{"install 1 " + Json(Simple(kScrollLock)), "clear 2", "clear 3", "clear 4"};
    const std::vector<std::string> unchecked{"clear 1", "clear 2", "clear 3", "clear 4"};
    // Closing without Apply brings back what was loaded, even if a box was changed. Choosing mode
    // 0 over a stored 4 clears all nine favourites, and a stored 9 is installed as the plain
    // keypad keys.
    const struct {
        const char* name;
        std::uint32_t stored;  // the favourites mode stored before
        bool uncheckSpeak;
        int chosen;  // the favourites mode chosen and applied, -1 for Cancel
        std::vector<std::string> rows;
        std::vector<std::string> favourites;
    } cases[] = {
        {"cancel after changes", 0, true, -1, loaded, cleared},
        {"unchecked and applied", 0, true, 0, unchecked, cleared},
        {"function keys", 0, false, 6, loaded, keys(VK_F1, 0)},
        {"none", 4, false, 0, loaded, cleared},
        {"ctrl and alt with function keys", 0, false, 5, loaded, keys(VK_F1, kHotkeysPageCtrl | (1 << 16))},
        {"a stored mode out of range", 9, false, -1, loaded, keys(VK_NUMPAD1, 0)},
    };
    for (const auto& c : cases) {
        // Both settings are written in each round, because a round that applied its changes leaves
        // them altered.
        m_settings->SetHotKeySpeak(Simple(kScrollLock));
        m_settings->SetFavKeysMode(c.stored);
        const HWND page = OpenPage();
        if (c.uncheckSpeak) {
            m_ui.Click(page, kSpeak);
        }
        if (c.chosen >= 0) {
            Choose(page, kFavourites, c.chosen);
            Apply();
        }
        // The actions come first and the favourites after them. The full list is compared, so an
        // extra, missing or misplaced call fails.
        std::vector<std::string> expected = c.rows;
        expected.insert(expected.end(), c.favourites.begin(), c.favourites.end());
        EXPECT_EQ(CallsAtClose(), expected) << c.name;
    }
}

TEST_F(HotkeysPageTest, WithPolyphonyTheMixingRowShowsAndTheFavouritesMoveDownARow) {
    const HWND plain = OpenPage();
    // Tops are measured within the page, so the place of the window on the screen does not matter
    // between the two openings.
    const auto top = [this](HWND page, int id) {
        return m_ui.OnUi([&] { return kit::RectInParent(GetDlgItem(page, id), page).top; });
    };
    const int labelTop = top(plain, kFavouritesLabel);
    const int listTop = top(plain, kFavourites);
    // The height of a row is taken from the distance of two Set buttons, so no pixel number is
    // needed that would change with font or scaling.
    const int step = top(plain, kLockSet) - top(plain, kSpeakSet);
    Close();
    // The page is opened anew after this, as the layout is expected to follow the setting at
    // loading.
    m_settings->SetEnablePolyphony(true);
    m_settings->SetHotKeyChorus(Simple('X'));
    const HWND page = OpenPage();
    EXPECT_TRUE(m_ui.IsVisible(page, kMixing));
    EXPECT_TRUE(m_ui.IsVisible(page, kMixingSet));
    // 1451 is the text of the mixing row, showing the key stored for the chorus.
    EXPECT_EQ(m_ui.Text(page, 1451), Name('X'));
    EXPECT_EQ(top(page, kFavouritesLabel), labelTop + step);
    EXPECT_EQ(top(page, kFavourites), listTop + step);
    m_ui.Click(page, kMixingSet);
    Stroke('Y');
    EXPECT_EQ(m_ui.Text(page, 1451), Name('Y'));
    Apply();
    // The mixing row is action 5, which appears among the calls at the close now that polyphony is
    // on.
    EXPECT_EQ(Starting(CallsAtClose(), "install 5 "), (std::vector<std::string>{"install 5 " + Json(Simple('Y'))}));
}

TEST_F(HotkeysPageTest, ThePolicyOnTheSpeakKeyLocksItsRow) {
    // 145 is Scroll Lock as a plain key value without modifiers. The policy has to be in place
    // before the page is opened.
    UsePolicy(R"({"HotKeySpeak":145})");
    const HWND page = OpenPage();
    for (const int id : {kSpeak, kSpeakSet, kSpeakText}) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
    // Exactly the three controls of the push-to-talk row are locked, and the lock row below stays
    // usable.
    EXPECT_EQ(m_ui.OnUi([this] { return Dialog().Pages().at(CHotkeysDlg::kPageId)->LockedControls().size(); }), 3u);
    EXPECT_TRUE(m_ui.IsEnabled(page, kLock));
}

}  // namespace
