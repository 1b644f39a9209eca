/*
 * Drives the modal status message dialog through a UI harness and checks its texts, what OK and
 * Cancel do to the caller's message, and how its controls follow a resize. Run starts DoModal
 * through the harness and hands back the window. The test then types or clicks in that window, and
 * Result collects what DoModal returned. The dialog works on the fixture's m_message itself, so
 * the outcome of an edit is read there once the dialog has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <list>
#include <memory>
#include <string>

#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/shell/status/CStatusDlg.h"

namespace {

using namespace plat;

constexpr int kBusy = 3;

class StatusDlgTest : public ::testing::Test {
protected:
    // Only kBusy gets the name "Busy". A dialog that asked for another code would show "?" and
    // fail the label check.
    StatusDlgTest() {
        m_client.On<&CClient::GetStatusName>([](int code) { return code == kBusy ? L"Busy" : L"?"; });
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    }

    // Opens the dialog modally for the busy status; its window once it runs.
    HWND Run(bool localised) {
        // The language stays set on the client for the rest of the test, so a run without it has
        // to come before a run with it, as in the loop over {false, true}.
        if (localised) {
            m_client.SetResult<&CClient::GetLanguage>(
                std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        }
        // A list keeps its elements in place when another is added, so the reference the lambda
        // captures stays valid while DoModal runs.
        CStatusDlg& dialog = m_dialogs.emplace_back(&m_client, 12, kBusy, m_message);
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog;
    }
    // Gives -2, which is neither IDOK nor IDCANCEL, when the dialog is still open after the
    // harness has gone idle, so a button that fails to close it fails the test instead of blocking
    // it. The future's value can be taken once, so call this once after each Run.
    INT_PTR Result() {
        m_ui.RunUntilIdle();
        return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? m_result.get() : -2;
    }

    // The client and the message are declared before the dialogs that refer to them and are
    // therefore destroyed after them.
    test::RecordingClient m_client;
    std::wstring m_message = L"At lunch";
    std::list<CStatusDlg> m_dialogs;
    test::UiHarness m_ui;  // after the dialogs, so that their windows go first
    std::future<INT_PTR> m_result;
};

TEST_F(StatusDlgTest, ItNamesTheStatusInItsLabelFromTheTextsOrItsTemplate) {
    for (const bool localised : {false, true}) {
        const HWND dialog = Run(localised);
        EXPECT_EQ(m_ui.Text(dialog), L"Change status message") << localised;
        EXPECT_EQ(m_ui.Text(dialog, CStatusDlg::kLabel), L"\u201cBusy\u201d status message") << localised;
        EXPECT_EQ(m_ui.Text(dialog, CStatusDlg::kMessage), L"At lunch") << localised;
        EXPECT_EQ(m_ui.Text(dialog, IDOK), L"OK") << localised;
        EXPECT_EQ(m_ui.Text(dialog, IDCANCEL), L"Cancel") << localised;
        m_ui.Click(dialog, IDCANCEL);
        EXPECT_EQ(Result(), IDCANCEL);
    }
}

// `message` is what m_message must hold after `typed` was entered and `button` ended the dialog.
struct EndCase {
    const char* name;
    std::wstring typed;
    int button;
    std::wstring message;
};

TEST_F(StatusDlgTest, OkHandsBackTheEditedMessageOfAtMostSixtyFourCharactersAndCancelKeepsIt) {
    const EndCase cases[] = {
        {"OK", L"Driving", IDOK, L"Driving"},
        {"Cancel", L"Driving", IDCANCEL, L"At lunch"},
        {"a long message", std::wstring(70, L'x'), IDOK, std::wstring(64, L'x')},
    };
    for (const EndCase& c : cases) {
        // An earlier case that ended with OK has overwritten the message, so each case starts from
        // the same text.
        m_message = L"At lunch";
        const HWND dialog = Run(false);
        // No control is named, so the text must reach the edit without a click first, and it must
        // replace "At lunch" rather than join it.
        m_ui.Type(c.typed);
        m_ui.Click(dialog, c.button);
        EXPECT_EQ(Result(), c.button) << c.name;
        EXPECT_EQ(m_message, c.message) << c.name;
    }
}

TEST_F(StatusDlgTest, TheLabelAndTheEditStretchWhileTheButtonsKeepToTheRight) {
    const HWND dialog = Run(false);
    const auto place = [&](int id) {
        return m_ui.OnUi([&] {
            RECT rect{};
            GetWindowRect(GetDlgItem(dialog, id), &rect);
            return rect;
        });
    };
    const RECT edit = place(CStatusDlg::kMessage);
    const RECT ok = place(IDOK);
    // SWP_NOMOVE holds the top left corner, so the screen coordinates read before and after differ
    // only through the resize: 100 wider and 20 taller moves OK by (100, 20), while the edit gains
    // 100 in width and keeps its top.
    m_ui.OnUi([&] {
        RECT window{};
        GetWindowRect(dialog, &window);
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 20,
                     SWP_NOMOVE | SWP_NOZORDER);
    });
    EXPECT_EQ(place(CStatusDlg::kMessage).right - place(CStatusDlg::kMessage).left, edit.right - edit.left + 100);
    EXPECT_EQ(place(CStatusDlg::kMessage).top, edit.top);
    EXPECT_EQ(place(IDOK).left, ok.left + 100);
    EXPECT_EQ(place(IDOK).top, ok.top + 20);
    // Ends the modal loop, so that no dialog is still running when the fixture is torn down.
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(Result(), IDOK);
}

}  // namespace
