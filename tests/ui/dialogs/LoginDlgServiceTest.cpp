#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/controller/ClientViews.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkLocation.h"
#include "platform/system/SpecialFolders.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "platform/ui/X11Presenter.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/UiHarness.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/dialogs/auth/CTwoFactorAuthDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;

// Carol's logon asks for a second factor.
constexpr const char* kAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a"},
                 {"name": "carol", "password": "c", "two_factor_code": "123456"}]})";
constexpr const wchar_t* kFrameTitle = L"Sign-in frame";
constexpr const char* kCodeDialogTitle = "Authenticate your Account";

constexpr int kUserName = 1000;
constexpr int kPassword = 1001;
constexpr int kAutoSignIn = 1003;
constexpr int kStartWithComputer = 1006;
constexpr int kErrorBox = 1013;

INT_PTR FrameProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The views' sign-in calls as the main window answers them: they reach its panel.
class PanelViews : public controller::ClientViews {
public:
    explicit PanelViews(CLoginDlg& panel) : m_panel(panel) {}

    void SetSignInProgress(bool signingIn, bool keepInputsDisabled) override {
        m_panel.SetSigningIn(signingIn, keepInputsDisabled);
    }
    void FillSignInDialog(const std::wstring& userName, const std::wstring& passwordDigest,
                          const std::set<std::wstring>& savedUsers) override {
        m_panel.SetCredentials(userName, passwordDigest, savedUsers);
    }
    std::set<std::wstring> GetSignInDialogUsers() override { return m_panel.GetSavedUsers(); }

private:
    CLoginDlg& m_panel;
};

// The sign-in panel hosted in a test frame on this thread over the real controller, which signs in at the local
// service; the controller's sign-in errors go to the panel as the main window sends them.
class LoginDlgServiceTest : public ServiceControllerFixture {
protected:
    LoginDlgServiceTest() : ServiceControllerFixture(kAccounts) {}

    // The panel's window goes first, so that its last notifications still reach the controller; the object stays
    // until the controller has stopped calling it.
    void TearDown() override {
        if (m_panel && m_panel->GetHwnd()) {
            m_panel->DestroyWindow();
        }
        ReleaseController();
        m_panel.reset();
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        m_views.reset();
        m_dispatcher.reset();
    }

    void ShowPanel() {
        RegisterSystemClasses();
        m_dispatcher = std::make_unique<kit::UiThread>();
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        frame.rect = {20, 20, 160, 230};
        frame.caption = kFrameTitle;
        frame.font = DialogFontTemplate{8, 400, false, L"MS Shell Dlg"};
        m_frame = CreateDialogIndirectParam(frame, nullptr, FrameProc, 0);
        ASSERT_NE(m_frame, nullptr);
        m_panel = std::make_unique<CLoginDlg>(CLoginDlg::Services{m_controller.get(), m_dispatcher.get(), false});
        ASSERT_NE(m_panel->Create(m_frame), nullptr);
        m_views = std::make_unique<PanelViews>(*m_panel);
        m_controller->onSignInError = [panel = m_panel.get()](int code, bool retry) { panel->SetError(code, retry); };
        m_controller->SetViews(m_views.get());
        RunQueueUntilIdle(m_panel->GetHwnd());
    }

    HWND Control(int id) const { return GetDlgItem(m_panel->GetHwnd(), id); }
    // Runs the controller's virtual time and this thread's queue (the panel's keys through its dialog manager).
    bool PumpUntil(const std::function<bool()>& done) {
        return RunUntilState([&] {
            RunQueueUntilIdle(m_panel->GetHwnd());
            return done();
        });
    }
    std::wstring ErrorText() {
        wchar_t text[512] = {};
        SendMessage(Control(kErrorBox), LSM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_frame = nullptr;
    std::unique_ptr<CLoginDlg> m_panel;
    std::unique_ptr<PanelViews> m_views;
};

std::size_t DesktopEntries(const std::filesystem::path& folder) {
    std::size_t count = 0;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            count += entry.path().extension() == ".desktop" ? 1 : 0;
        }
    }
    return count;
}

TEST_F(LoginDlgServiceTest, TheStartUpBoxesWriteTheSettingAndTheAutostartEntryAtOnce) {
    ShowPanel();
    const auto settings = m_controller->GetSettings();
    std::filesystem::path autostart;
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::Autostart, &autostart, true));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        SendMessage(Control(kAutoSignIn), BM_CLICK, 0, 0);
        SendMessage(Control(kStartWithComputer), BM_CLICK, 0, 0);
        EXPECT_EQ(settings->GetAutoLogin(), on);
        EXPECT_EQ(settings->IsAutostartEnabled(), on);
        EXPECT_EQ(DesktopEntries(autostart), on ? 1u : 0u) << "the desktop's autostart entry";
    }
}

// The same frame shown on a display by the presenter; the user types through XTest. The keys come in real time,
// so each step waits for what it typed before the controller's virtual time runs.
class LoginDlgOnDisplayTest : public LoginDlgServiceTest {
protected:
    LoginDlgOnDisplayTest() : m_display(640, 480) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << XvfbDisplay::kMissing;
        }
        m_user = std::make_unique<XTestClient>();
        ASSERT_TRUE(m_user->IsOpen());
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        ShowPanel();
        ASSERT_TRUE(PumpInRealTime([&] { return m_user->HasFocus(WideToUtf8(kFrameTitle)); }));
    }

    void TearDown() override {
        LoginDlgServiceTest::TearDown();
        m_presenter.reset();
        m_user.reset();
    }

    bool PumpInRealTime(const std::function<bool()>& done) {
        return Eventually([&] {
            RunQueueUntilIdle(m_panel->GetHwnd());
            return done();
        });
    }
    // Clicks into the control and types lower-case letters and digits, whose keysyms are their characters.
    void TypeInto(int id, const std::string& text) {
        const HWND control = Control(id);
        RECT rect;
        GetWindowRect(control, &rect);
        m_user->Move((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        m_user->Button(1, true);
        m_user->Button(1, false);
        ASSERT_TRUE(PumpInRealTime([&] {
            const HWND focus = GetFocus();
            return focus && (focus == control || GetParent(focus) == control);
        }));
        for (const char c : text) {
            m_user->Tap(static_cast<std::uint32_t>(c));
        }
        ASSERT_TRUE(PumpInRealTime([&] { return GetWindowText(control) == Utf8ToWide(text); }));
    }
    // Types both and presses Enter; returns once the sign-in it started has ended.
    void SignInByTyping(const std::string& name, const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(kUserName, name));
        ASSERT_NO_FATAL_FAILURE(TypeInto(kPassword, password));
        m_user->Tap(XK_Return);
        ASSERT_TRUE(PumpInRealTime([&] { return State() != SessionState::SignedOut; })) << "Enter signs in";
        ASSERT_TRUE(PumpUntil([&] { return State() != SessionState::SigningIn; })) << static_cast<int>(State());
    }

    XvfbDisplay m_display;
    std::unique_ptr<XTestClient> m_user;
    std::unique_ptr<X11Presenter> m_presenter;
};

TEST_F(LoginDlgOnDisplayTest, TypingTheNameAndPasswordAndEnterSignsInAndTheSettingsKeepTheDigestAndTheNames) {
    ASSERT_NO_FATAL_FAILURE(SignInByTyping("alice", "a"));
    EXPECT_EQ(State(), SessionState::SignedIn);
    const auto settings = m_controller->GetSettings();
    EXPECT_EQ(settings->GetUsername(), L"alice");
    EXPECT_EQ(settings->GetPassword(), PasswordText("a"));
    EXPECT_EQ(settings->GetUserlist().count(L"alice"), 1u);
    EXPECT_EQ(Logged(PasswordText("a")), 0u) << "the digest is never logged";
}

TEST_F(LoginDlgOnDisplayTest, AWrongPasswordShowsTheTextOfItsCode) {
    ASSERT_NO_FATAL_FAILURE(SignInByTyping("alice", "wrong"));
    EXPECT_EQ(State(), SessionState::SignedOut);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Control(kErrorBox)); }));
    EXPECT_EQ(ErrorText(), m_controller->GetErrorText(2));
    EXPECT_TRUE(IsWindowEnabled(Control(kPassword)));
}

TEST_F(LoginDlgOnDisplayTest, TheCodeTypedIntoTheCodeDialogSignsInTheTwoFactorAccount) {
    ASSERT_NO_FATAL_FAILURE(SignInByTyping("carol", "c"));
    ASSERT_TRUE(PumpUntil([&] { return ErrorText() == m_controller->GetErrorText(42); })) << "the code is asked for";
    CTwoFactorAuthDlg dialog(m_controller.get(), m_frame, 42, "");
    // The dialog runs its own loop on this thread; the user types into it once the display's focus is in it, and
    // closes it should that never happen.
    std::thread user([this] {
        if (!Eventually([&] { return m_user->HasFocus(kCodeDialogTitle); })) {
            m_user->CloseWindowTitled(kCodeDialogTitle);
            return;
        }
        for (const char c : std::string("123456")) {
            m_user->Tap(static_cast<std::uint32_t>(c));
        }
        m_user->Tap(XK_Return);
    });
    const INT_PTR result = dialog.DoModal(m_frame);
    user.join();
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetCode(), "123456");
    EXPECT_TRUE(m_controller->SignInWithCode(dialog.GetCode(), CNetworkLocation()));
    ASSERT_TRUE(PumpUntil([&] { return State() == SessionState::SignedIn; }));
    EXPECT_EQ(m_controller->GetSettings()->GetUsername(), L"carol");
    EXPECT_EQ(Logged(L"123456"), 0u) << "the code is never logged";
}

}  // namespace
}  // namespace test
