/*
 * Drives the two-factor code dialog with typed keys, clicks and window messages, against a client
 * that records calls. Run starts DoModal through the harness and keeps the future of its result in
 * m_result; Ended drains the UI queue before it looks whether that future is ready. Dialog and
 * m_result stand for the latest run alone, so a test has to end one dialog before it opens the
 * next. What the dialog shows is read back from its controls, and what it sends from the client's
 * journal.
 */
#include <gtest/gtest.h>

#include <future>
#include <list>
#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "net/CNetworkLocation.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/auth/CTwoFactorAuthDlg.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;

// The control holding the "To continue, enter the code" sentence, not the caption of the window.
constexpr int kTwoFactorAuthDlgTitle = 1476;
constexpr int kCodeBox = 1477;
constexpr int kResendLink = 1478;
constexpr int kStatusLine = 1479;

class TwoFactorAuthDlgTest : public ::testing::Test {
protected:
    TwoFactorAuthDlgTest() {
        // The folder does not exist, so no language file can change the texts the tests compare
        // with.
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        // Keeps the code readable in the text, so that a test can tell which result the status
        // line shows: 7 becomes "error 7".
        m_client.On<&CClient::GetErrorText>([](int code) { return L"error " + std::to_wstring(code); });
    }

    // Opens a dialog modally; its window once it runs.
    HWND Run(const std::string& address = "ann@example.org", int resultCode = 42) {
        // The lambda below holds a reference to the dialog while it runs. A list leaves its
        // elements in place when another is added, which a vector would not.
        CTwoFactorAuthDlg& dialog = m_dialogs.emplace_back(&m_client, nullptr, resultCode, address);
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog;
    }
    CTwoFactorAuthDlg& Dialog() { return m_dialogs.back(); }
    // A close still waiting in the queue would read as "not ended", so the queue is drained first.
    // Call it before m_result.get(), which leaves the future without a state to wait on.
    bool Ended() {
        m_ui.RunUntilIdle();
        return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // The text of the balloon shown, empty without one.
    std::wstring Balloon(HWND dialog) {
        return m_ui.OnUi([&] {
            // A balloon is a top-level window of its own, hence the walk over the dialog's
            // siblings instead of its children. A hidden tooltip may still hold text, so
            // visibility is tested as well.
            for (HWND hwnd = GetWindow(dialog, GW_HWNDFIRST); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
                std::wstring name;
                GetClassName(hwnd, &name);
                if (name == TOOLTIPS_CLASS && IsWindowVisible(hwnd)) {
                    return GetWindowText(hwnd);
                }
            }
            return std::wstring();
        });
    }
    std::wstring LinkText(HWND dialog, int id) {
        // Zeroed, so that a control that writes nothing yields an empty string.
        wchar_t text[256] = {};
        m_ui.Send(dialog, id, LSM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        return text;
    }

    test::RecordingClient m_client;
    std::list<CTwoFactorAuthDlg> m_dialogs;
    test::UiHarness m_ui;  // after the dialogs, so that their windows go first
    std::future<INT_PTR> m_result;
};

TEST_F(TwoFactorAuthDlgTest, OnlySixAsciiDigitsCloseItWithTheCodeAndSixZerosAskForASignInWithoutOne) {
    struct Case {
        std::wstring typed;
        bool setAsText;  // past the box's digits-only typing
        bool accepted;
        std::string code;
        std::wstring balloon;
    };
    // "012345" must come back with its leading zero, so the code is kept as text. "12a456" and
    // "+12345" are six characters long: a check of the length alone would let both through, and a
    // number parser would take the second.
    const Case cases[] = {
        {L"12345", false, false, "", L"Please provide 6 digits code: ######"},
        {L"1234567", false, false, "", L"Please provide 6 digits code: ######"},
        {L"", false, false, "", L"Enter the code to continue"},
        {L"012345", false, true, "012345", L""},
        {L"000000", false, true, "", L""},
        {L"12a456", true, false, "", L"Please provide 6 digits code: ######"},
        {L"+12345", true, false, "", L"Please provide 6 digits code: ######"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code box \"" << std::string(c.typed.begin(), c.typed.end()) << "\"");
        const HWND hwnd = Run();
        if (c.setAsText) {
            m_ui.OnUi([&] { SetWindowText(GetDlgItem(hwnd, kCodeBox), c.typed); });
        } else {
            m_ui.Type(c.typed);
        }
        m_ui.Press(VK_RETURN);
        // Fatal on purpose: on a dialog that is still open, m_result.get() would wait without end.
        ASSERT_EQ(Ended(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(m_result.get(), IDOK);
            EXPECT_EQ(Dialog().GetCode(), c.code);
            continue;
        }
        EXPECT_EQ(Balloon(hwnd), c.balloon);
        // Focus belongs to a thread, so it is asked for on the UI thread. It must be back in the
        // box for the user to correct the entry.
        EXPECT_EQ(m_ui.OnUi([] { return GetFocus(); }), m_ui.Item(hwnd, kCodeBox));
        // A refused entry leaves the dialog open; it has to go before the next case runs its own.
        m_ui.Press(VK_ESCAPE);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(m_result.get(), IDCANCEL);
    }
    // The accepted case typed this code in full, yet the log must not hold it.
    EXPECT_EQ(m_client.Log().Count(L"012345"), 0u);
}

TEST_F(TwoFactorAuthDlgTest, AResendShowsItsOutcomeAndASecondClickMeanwhileSendsNothing) {
    struct Case {
        int answer;
        std::wstring status;  // empty: the dialog ends as cancelled
    };
    for (const Case& c :
         {Case{42, L"Authentication code resent"}, Case{1, L"Authentication code resend has failed"}, Case{0, L""}}) {
        SCOPED_TRACE(::testing::Message() << "answered " << c.answer);
        // The calls are counted per case, so those of the case before are dropped.
        m_client.ClearJournal();
        const HWND hwnd = Run();
        EXPECT_EQ(LinkText(hwnd, kStatusLine), L"error 42");
        m_ui.Click(hwnd, kResendLink);
        m_ui.Click(hwnd, kResendLink);
        ASSERT_EQ(m_client.Calls<&CClient::SignInWithCode>(), 1u);
        // A resend is a sign-in with an empty code.
        EXPECT_EQ(std::get<0>(m_client.LastArgs<std::string, const CNetworkLocation*>("SignInWithCode")), "");
        // Answers the pending resend. Until then the second click above has to be ignored, which
        // keeps the count at 1.
        m_ui.OnUi([&] { Dialog().NotifySignInResult(c.answer); });
        if (c.status.empty()) {
            ASSERT_TRUE(Ended());
            EXPECT_EQ(m_result.get(), IDCANCEL);
            continue;
        }
        EXPECT_EQ(LinkText(hwnd, kStatusLine), c.status);
        m_ui.Click(hwnd, kResendLink);  // the resend is over: a new one may go
        EXPECT_EQ(m_client.Calls<&CClient::SignInWithCode>(), 2u);
        m_ui.OnUi([&] { PostMessage(hwnd, WM_CLOSE, 0, 0); });  // as the close box does
        ASSERT_TRUE(Ended());
        EXPECT_EQ(m_result.get(), IDCANCEL);
    }
}

TEST_F(TwoFactorAuthDlgTest, AResultNotAskedForShowsItsTextAndAnIncorrectCodeItsOwn) {
    // 43 has a text of its own; had it gone through GetErrorText, the line would read "error 43".
    const HWND hwnd = Run("ann@example.org", 43);
    EXPECT_EQ(LinkText(hwnd, kStatusLine), L"Incorrect or expired code. Please try again");
    // No resend is pending here, so the result is shown by its error text and the dialog stays
    // open.
    m_ui.OnUi([&] { Dialog().NotifySignInResult(7); });
    EXPECT_EQ(LinkText(hwnd, kStatusLine), L"error 7");
    EXPECT_FALSE(Ended());
    m_ui.Press(VK_ESCAPE);
}

TEST_F(TwoFactorAuthDlgTest, ItWidensButNeverNarrowsBelowItsFirstWidthAndKeepsItsHeight) {
    const HWND hwnd = Run();
    m_ui.OnUi([&] {
        RECT first;
        GetWindowRect(hwnd, &first);
        struct Case {
            UINT edge;
            int left;
            int right;
            RECT expected;
        };
        // A narrowing drag gives back the edge that moved: with a window from 100 to 400, a left
        // edge dragged to 150 returns to 100 while the right one stays at 400. A widening drag is
        // taken as asked.
        const int width = first.right - first.left;
        const Case cases[] = {
            {WMSZ_RIGHT, first.left, first.right + 50, {first.left, first.top, first.right + 50, first.bottom}},
            {WMSZ_RIGHT, first.left, first.right - 50, first},
            {WMSZ_BOTTOMLEFT, first.left + 50, first.right, first},
            {WMSZ_TOPLEFT, first.left - 30, first.right, {first.left - 30, first.top, first.right, first.bottom}},
            {WMSZ_TOPRIGHT, first.left, first.left + width / 2, first},
        };
        for (const Case& c : cases) {
            // The top and bottom are asked to move in each case, even where the edge dragged is a
            // side, so that the fixed height is checked every time.
            RECT asked{c.left, first.top - 20, c.right, first.bottom + 40};
            // The dialog corrects the proposed rectangle in place, so `asked` holds its answer
            // afterwards.
            SendMessage(hwnd, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&asked));
            EXPECT_EQ(asked.left, c.expected.left) << c.edge;
            EXPECT_EQ(asked.right, c.expected.right) << c.edge;
            EXPECT_EQ(asked.top, first.top) << c.edge;
            EXPECT_EQ(asked.bottom, first.bottom) << c.edge;
        }
    });
    m_ui.Press(VK_ESCAPE);
}

TEST_F(TwoFactorAuthDlgTest, TheAddressIsPlainTextAndALaterDialogWithoutOneShowsTheLastKnown) {
    const HWND first = Run("a&b@example.org");
    EXPECT_EQ(m_ui.Text(first, kTwoFactorAuthDlgTitle), L"To continue, enter the code we sent to a&b@example.org");
    // Without this style a static control takes "&" as the mark of a shortcut letter and would
    // draw the address without it.
    EXPECT_TRUE(m_ui.OnUi([&] { return (GetWindowLongPtr(GetDlgItem(first, kTwoFactorAuthDlgTitle), GWL_STYLE) & SS_NOPREFIX) != 0; }));
    EXPECT_EQ(m_ui.Text(first), L"Authenticate your Account");
    m_ui.Press(VK_ESCAPE);
    ASSERT_TRUE(Ended());
    // This is a new dialog object given an empty address, so the address shown has to be
    // remembered outside any one dialog.
    const HWND second = Run("");
    EXPECT_EQ(m_ui.Text(second, kTwoFactorAuthDlgTitle), L"To continue, enter the code we sent to a&b@example.org");
    m_ui.Press(VK_ESCAPE);
}

}  // namespace
