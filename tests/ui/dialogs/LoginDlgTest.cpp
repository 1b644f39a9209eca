/*
 * Tests the sign-in panel alone, over a recording client in place of the controller. The panel
 * lives on the harness's UI thread. Tests act on it in two ways: by window messages, as a user
 * would, and by its public setters, some of them called straight from the test's thread. Such
 * calls take effect on the controls only once the UI thread has run, so the tests let it go idle
 * before they look. What the panel asks of the client is then read from the recorded calls, their
 * arguments and their order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Sync.h"
#include "platform/system/Process.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/thread/UiThread.h"

namespace {

using namespace plat;

constexpr int kUserName = 1000;
constexpr int kPassword = 1001;
constexpr int kAutoSignIn = 1003;
constexpr int kStartWithComputer = 1006;
constexpr int kSignIn = 1008;
constexpr int kErrorBox = 1013;

// The digest is taken over the UTF-8 bytes, not the wide characters, so the encoding matters for
// other letters than ASCII: pässwörd has 8 characters but 10 bytes.
std::wstring DigestOf(const std::wstring& password) {
    const std::string bytes = WideToUtf8(password);
    return Utf8ToWide(Md5Hex(bytes.data(), bytes.size()));
}

// Stands for a password remembered from an earlier sign-in; the panel gets this digest and never
// the word behind it.
const std::wstring kStored = DigestOf(L"remembered");

class LoginDlgTest : public ::testing::Test {
protected:
    LoginDlgTest() {
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        // Code 12 is the count-down line with its cancel link, 34 a single line, and 40 five
        // lines, too tall for the error box. Other codes name themselves, so a test can tell which
        // call set the text.
        m_client.On<&CClient::GetErrorText>([](int code) -> std::wstring {
            switch (code) {
                case 12:
                    return L"Reconnecting in 30 sec. %Cancel%cancel%";
                case 34:
                    return L"No internet connection.";
                case 40:
                    return L"one\ntwo\nthree\nfour\nfive";
                default:
                    return L"error " + std::to_wstring(code);
            }
        });
        // Created on the UI thread, because the panel uses it to bring calls from other threads
        // there.
        m_ui.OnUi([&] { m_dispatcher = std::make_unique<kit::UiThread>(); });
    }
    ~LoginDlgTest() override {
        // Both go on the UI thread, the panel first, since it was given a plain pointer to the
        // dispatcher.
        m_ui.OnUi([&] {
            m_dialog.reset();
            m_dispatcher.reset();
        });
    }

    // Makes a new host and a new panel at each call. A test that opens twice destroys the first
    // panel's window before the second call.
    HWND Open(bool portable = false) {
        DialogTemplate host;
        host.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
        host.rect = {0, 0, 200, 260};
        m_host = m_ui.CreateDialog(host);
        m_dialog = std::make_unique<CLoginDlg>(CLoginDlg::Services{&m_client, m_dispatcher.get(), portable});
        m_hwnd = m_ui.Create([&] { return m_dialog->Create(m_host); }, true);
        return m_hwnd;
    }
    void Fill(const std::wstring& userName, const std::wstring& digest, const std::set<std::wstring>& saved) {
        m_ui.OnUi([&] { m_dialog->SetCredentials(userName, digest, saved); });
    }
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> names;
        const auto count = m_ui.Send(m_hwnd, kUserName, CB_GETCOUNT);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t name[128] = {};
            m_ui.Send(m_hwnd, kUserName, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            names.emplace_back(name);
        }
        return names;
    }
    // Returns the raw text, with the link markup still in it, such as %Cancel%cancel%.
    std::wstring ErrorText() {
        wchar_t text[512] = {};
        m_ui.Send(m_hwnd, kErrorBox, LSM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Window rectangles are in screen coordinates; both corners are mapped to the panel's client
    // area, so that results can be compared with each other wherever the host stands.
    RECT ChildRect(int id) {
        return m_ui.OnUi([&] {
            RECT rect;
            GetWindowRect(GetDlgItem(m_hwnd, id), &rect);
            POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
            ScreenToClient(m_hwnd, &corners[0]);
            ScreenToClient(m_hwnd, &corners[1]);
            return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        });
    }

    // Declared before the panel, which keeps a plain pointer to it, so it is destroyed after the
    // panel.
    test::RecordingClient m_client;
    test::UiHarness m_ui;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::unique_ptr<CLoginDlg> m_dialog;
    HWND m_host = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(LoginDlgTest, ThePasswordBoxStandsForARememberedDigestAndHandsOutOnlyTheDigestOfWhatWasTyped) {
    Open();
    Fill(L"alice", kStored, {});
    struct Step {
        const char* what;
        std::function<void()> act;
        std::wstring box;
        std::wstring digest;
        bool canSignIn;
    };
    // The steps build on each other and must run in this order. Ten zeros are shown in place of
    // the stored digest; focus empties the box and leaving it untouched brings them back, with the
    // digest unchanged throughout. Typing replaces the digest, and the box then keeps the typed
    // text when left. Emptying it ends with no digest and no way to sign in.
    const Step steps[] = {
        {"filled", [] {}, L"0000000000", kStored, true},
        {"focused", [&] { m_ui.Focus(m_hwnd, kPassword); }, L"", kStored, true},
        {"left untouched", [&] { m_ui.Focus(m_hwnd, kUserName); }, L"0000000000", kStored, true},
        {"user name changed", [&] { m_ui.Type(L"x"); }, L"0000000000", kStored, true},
        {"typed",
         [&] {
             m_ui.Focus(m_hwnd, kPassword);
             m_ui.Send(m_hwnd, kPassword, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(L"pässwörd"));
         },
         L"pässwörd", DigestOf(L"pässwörd"), true},
        {"left after typing", [&] { m_ui.Focus(m_hwnd, kUserName); }, L"pässwörd", DigestOf(L"pässwörd"), true},
        {"emptied",
         [&] {
             m_ui.Focus(m_hwnd, kPassword);
             m_ui.Send(m_hwnd, kPassword, EM_SETSEL, 0, -1);
             m_ui.Press(VK_DELETE);
         },
         L"", L"", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(m_ui.Text(m_hwnd, kPassword), step.box);
        EXPECT_EQ(m_dialog->GetPasswordDigest(), step.digest);
        EXPECT_EQ(m_dialog->CanSignIn(), step.canSignIn);
    }
    // Three steps change what the user entered: the name, the typed password and the emptied box.
    // More notifications than that are accepted.
    EXPECT_GE(m_client.Calls<&CClient::OnSignInDialogChanged>(), 3u);
}

TEST_F(LoginDlgTest, ThePlaceholderIsNeverHashedOrSent) {
    Open();
    Fill(L"alice", kStored, {});
    // Going in and out of the box makes the panel clear the placeholder and put it back, the
    // moment at which it could be mistaken for typed text.
    m_ui.Focus(m_hwnd, kPassword);
    m_ui.Focus(m_hwnd, kUserName);
    m_ui.Click(m_hwnd, kSignIn);
    ASSERT_EQ(m_client.Calls<&CClient::SignIn>(), 1u);
    const auto [name, digest] = m_client.LastArgs<&CClient::SignIn>();
    EXPECT_EQ(name, L"alice");
    EXPECT_EQ(digest, kStored);
    EXPECT_NE(digest, DigestOf(L"0000000000"));
    for (const auto& entry : m_client.Log().Entries()) {
        EXPECT_EQ(entry.line.find(kStored), std::wstring::npos);
    }
}

TEST_F(LoginDlgTest, SavedNamesAppearOnceWithTheUserNameFirstAndAFillKeepsTen) {
    Open();
    // Names are compared without case and surrounding spaces, so BOB, " Bob" and bob are one
    // person, listed once in the user name's spelling.
    Fill(L"BOB", kStored, {L" Bob", L"bob", L"Alice"});
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"BOB", L"Alice"}));
    EXPECT_EQ(m_dialog->GetSavedUsers(), (std::set<std::wstring>{L"BOB", L"Alice"}));
    std::set<std::wstring> fourteen;
    // Gives user10 to user23, four more than a fill keeps.
    for (int i = 0; i < 14; ++i) {
        fourteen.insert(L"user" + std::to_wstring(10 + i));
    }
    Fill(L"", kStored, fourteen);
    EXPECT_EQ(Listed().size(), 10u);
}

TEST_F(LoginDlgTest, SignInRebuildsTheWholeListAndEndsAPendingRetryFirst) {
    Open();
    Fill(L"", kStored, {});
    for (int i = 0; i < 14; ++i) {
        const std::wstring name = L"user" + std::to_wstring(10 + i);
        // Added directly to the combo box, past the limit of ten that applies to a fill. Signing
        // in keeps all 14 and puts the typed name in front, which makes 15.
        m_ui.Send(m_hwnd, kUserName, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    m_ui.Focus(m_hwnd, kUserName);
    m_ui.Type(L"carol");
    m_ui.Click(m_hwnd, kSignIn);
    EXPECT_EQ(Listed().size(), 15u);
    EXPECT_EQ(Listed().front(), L"carol");
    // The order is the point: a retry still pending is cancelled before the new sign-in starts.
    EXPECT_EQ(m_client.Journal({"CancelReconnect", "SignIn"}), (std::vector<std::string>{"CancelReconnect", "SignIn"}));
}

TEST_F(LoginDlgTest, APendingRetryKeepsTheInputsDisabledAndItsCancelLinkEndsIt) {
    Open();
    ScopedProcessRecorder opener;
    // Not signing in, but with the inputs kept disabled: the state between two attempts. The
    // button therefore reads "Sign in" again while the boxes stay locked.
    m_dialog->SetSigningIn(false, true);
    m_dialog->SetError(34, true);
    m_ui.RunUntilIdle();
    EXPECT_FALSE(m_ui.IsEnabled(m_hwnd, kUserName));
    EXPECT_FALSE(m_ui.IsEnabled(m_hwnd, kPassword));
    EXPECT_EQ(m_ui.Text(m_hwnd, kSignIn), L"Sign in");
    EXPECT_TRUE(m_ui.IsVisible(m_hwnd, kErrorBox));
    // The retry flag adds the text of code 12 as a second line below the error's own text.
    EXPECT_EQ(ErrorText(), L"No internet connection.\nReconnecting in 30 sec. %Cancel%cancel%");
    const LPARAM box = reinterpret_cast<LPARAM>(m_ui.Item(m_hwnd, kErrorBox));
    static const wchar_t kCancel[] = L"CANCEL";
    static const wchar_t kOther[] = L"https://example.org/status";
    // The text's target is in lower case and this one in upper case, so the cancel target is
    // matched without regard to case. It reaches the client and starts no process.
    m_ui.Send(m_hwnd, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kCancel), box);
    EXPECT_EQ(m_client.Calls<&CClient::CancelReconnect>(), 1u);
    EXPECT_TRUE(opener.Started().empty());
    // Any other target is opened as an address and leaves the retry alone, so the cancel count
    // stays at one.
    m_ui.Send(m_hwnd, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kOther), box);
    EXPECT_EQ(m_client.Calls<&CClient::CancelReconnect>(), 1u);
    ASSERT_EQ(opener.Started().size(), 1u);
    EXPECT_EQ(opener.Started()[0].back(), "https://example.org/status");
}

TEST_F(LoginDlgTest, TheForgotPasswordLinkOpensTheControllersPage) {
    Open();
    ScopedProcessRecorder opener;
    m_client.SetResult<&CClient::GetForgotPasswordLink>(L"https://web.example/?forgot_password=1");
    // The target sent is ignored: this control opens the address the client returns when asked.
    static const wchar_t kTarget[] = L"anything";
    m_ui.Send(m_hwnd, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kTarget),
              reinterpret_cast<LPARAM>(m_ui.Item(m_hwnd, 1011)));
    ASSERT_EQ(opener.Started().size(), 1u);
    EXPECT_EQ(opener.Started()[0].back(), "https://web.example/?forgot_password=1");
}

TEST_F(LoginDlgTest, SigningInTurnsTheButtonIntoCancelAndDisablesTheInputs) {
    Open();
    Fill(L"alice", kStored, {});
    m_dialog->SetSigningIn(true, false);
    m_ui.RunUntilIdle();
    EXPECT_TRUE(m_dialog->IsSigningIn());
    EXPECT_EQ(m_ui.Text(m_hwnd, kSignIn), L"Cancel");
    EXPECT_FALSE(m_ui.IsEnabled(m_hwnd, kUserName));
    EXPECT_FALSE(m_ui.IsEnabled(m_hwnd, kPassword));
    // The same button now cancels, so the click must reach CancelSignIn and must not start another
    // sign-in.
    m_ui.Click(m_hwnd, kSignIn);
    EXPECT_EQ(m_client.Calls<&CClient::CancelSignIn>(), 1u);
    EXPECT_EQ(m_client.Calls<&CClient::SignIn>(), 0u);
    m_dialog->SetSigningIn(false, false);
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_ui.Text(m_hwnd, kSignIn), L"Sign in");
    EXPECT_TRUE(m_ui.IsEnabled(m_hwnd, kUserName));
}

TEST_F(LoginDlgTest, TheErrorBoxNeverReachesIntoTheGapAboveTheButtonAndIsCutAtAWholeLine) {
    Open();
    // The inputs gap is measured from the box's first bottom: the box grows no further down.
    const int limit = ChildRect(kErrorBox).bottom;
    m_dialog->SetError(40, false);
    m_ui.RunUntilIdle();
    const RECT box = ChildRect(kErrorBox);
    EXPECT_LE(box.bottom, limit);
    const auto line = static_cast<int>(m_ui.Send(m_hwnd, kErrorBox, LSM_GETLINEHEIGHT));
    const auto needed = static_cast<int>(m_ui.Send(m_hwnd, kErrorBox, LSM_CALCHEIGHT, box.right - box.left - 8, 100));
    ASSERT_GT(line, 0);
    // Makes sure that the five lines really do not fit; otherwise the next check would pass with
    // nothing cut.
    EXPECT_GT(needed, box.bottom - box.top);
    // The missing height must be a multiple of the line height. With lines of 13, for example, a
    // text needing 65 in a box of 39 lacks 26, exactly two lines, so no line is shown in half.
    EXPECT_EQ((needed - (box.bottom - box.top)) % line, 0);
    m_dialog->SetError(34, false);
    m_ui.RunUntilIdle();
    // A text that fits gets a box of exactly its own height, so the box also shrinks after a
    // longer error.
    EXPECT_EQ(ChildRect(kErrorBox).bottom - ChildRect(kErrorBox).top,
              static_cast<int>(m_ui.Send(m_hwnd, kErrorBox, LSM_CALCHEIGHT, box.right - box.left - 8, 100)));
}

// Each state as the user sees it: the error box under the inputs, the animation's frame with its caption in the
// box's place, and the inputs disabled with the count-down line under the error.
TEST_F(LoginDlgTest, TheIdleTheSigningInAndTheRetryPendingPanelsLookAsTheirReferences) {
    struct State {
        const char* name;
        std::function<void()> enter;
    };
    const State states[] = {
        {"idle-error", [&] { m_dialog->SetError(34, false); }},
        {"signing-in",
         [&] {
             m_dialog->SetSigningIn(true, false);
             // Runs the clock for a fixed span, so that the animation stands at the same frame as
             // in the reference picture.
             m_ui.RunFor(3 * 50);
         }},
        {"retry-pending",
         [&] {
             m_dialog->SetSigningIn(false, true);
             m_dialog->SetError(34, true);
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        Open();
        Fill(L"alice", kStored, {L"bob"});
        state.enter();
        m_ui.RunUntilIdle();
        EXPECT_TRUE(
            m_ui.MatchesReference(m_hwnd, std::string(TALVIK_UI_DIALOGS_REFERENCES "/login-") + state.name + ".png"));
        // The window is destroyed on its own thread before the next round opens a new host and
        // panel.
        m_ui.OnUi([&] { m_dialog->DestroyWindow(); });
    }
}

TEST_F(LoginDlgTest, TheStartUpBoxesActAtOnceAndPortableModeHasNoStartWithComputer) {
    Open();
    m_ui.Click(m_hwnd, kAutoSignIn);
    m_ui.Click(m_hwnd, kStartWithComputer);
    ASSERT_EQ(m_client.Calls<&CClient::SetAutoLogin>(), 1u);
    EXPECT_TRUE(std::get<0>(m_client.LastArgs<&CClient::SetAutoLogin>()));
    ASSERT_EQ(m_client.Calls<&CClient::SetAutostart>(), 1u);
    EXPECT_TRUE(std::get<0>(m_client.LastArgs<&CClient::SetAutostart>()));
    // The first flag is for signing in automatically, the second for starting with the computer.
    // Both boxes were checked by the clicks, so only the first one changes.
    m_ui.OnUi([&] { m_dialog->SetStartupOptions(false, true); });
    EXPECT_EQ(m_ui.CheckState(m_hwnd, kAutoSignIn), BST_UNCHECKED);
    EXPECT_EQ(m_ui.CheckState(m_hwnd, kStartWithComputer), BST_CHECKED);

    m_ui.OnUi([&] { m_dialog->DestroyWindow(); });
    Open(true);
    EXPECT_FALSE(m_ui.IsVisible(m_hwnd, kStartWithComputer));
    EXPECT_FALSE(m_ui.IsEnabled(m_hwnd, kStartWithComputer));
}

TEST_F(LoginDlgTest, OtherThreadsReadAtOnceWhileTheUiThreadIsHeldAndTheLastCallsWin) {
    Open();
    Fill(L"alice", kStored, {L"bob"});
    // Held in a wait of the layer, which the virtual clock counts as idle.
    const HANDLE release = CreateEvent(true, false);
    auto held = m_ui.Start([release] { WaitForSingleObject(release, INFINITE); });
    std::wstring digest;
    std::wstring userName;
    bool canSignIn = false;
    // The getters must answer from state that needs no UI thread; if one waited for that thread,
    // the join below would never return.
    std::thread reader([&] {
        digest = m_dialog->GetPasswordDigest();
        userName = m_dialog->GetUserName();
        canSignIn = m_dialog->CanSignIn();
    });
    reader.join();  // answered while the UI thread is held
    EXPECT_EQ(digest, kStored);
    EXPECT_EQ(userName, L"alice");
    EXPECT_TRUE(canSignIn);

    std::vector<std::thread> callers;
    // Eight callers set conflicting values in no fixed order while none of it can reach the
    // controls yet.
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&, i] {
            m_dialog->SetSigningIn(i % 2 == 0, false);
            m_dialog->SetError(100 + i, false);
            m_dialog->SetCredentials(L"user" + std::to_wstring(i), DigestOf(std::to_wstring(i)), {});
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Started only after the others have been joined, so each of its calls is certain to be the
    // latest of its kind.
    std::thread last([&] {
        m_dialog->SetSigningIn(false, false);
        m_dialog->SetError(7, false);
        m_dialog->SetCredentials(L"zoe", DigestOf(L"last"), {L"yan"});
    });
    last.join();
    SetEvent(release);
    // Waits until the held task has left its wait, so that the event is not closed while still in
    // use.
    held.get();
    CloseHandle(release);
    m_ui.RunUntilIdle();
    EXPECT_FALSE(m_dialog->IsSigningIn());
    EXPECT_EQ(ErrorText(), L"error 7");
    EXPECT_EQ(m_ui.Text(m_hwnd, kUserName), L"zoe");
    EXPECT_EQ(m_dialog->GetUserName(), L"zoe");
    EXPECT_EQ(m_dialog->GetPasswordDigest(), DigestOf(L"last"));
    // The list comes from the last call alone: none of the names user0 to user7 is left in it, nor
    // bob from the first fill.
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"zoe", L"yan"}));
    EXPECT_TRUE(m_ui.IsEnabled(m_hwnd, kUserName));
}

}  // namespace
