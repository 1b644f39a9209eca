#include <gtest/gtest.h>

#include <future>
#include <list>
#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/alerts/CSendCallAlertDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;

constexpr int kPrompt = 1107;
constexpr int kMessageBox = 1041;
constexpr int kLevelCaption = 1353;
constexpr int kLevelChoice = 1317;

class SendCallAlertDlgTest : public ::testing::Test {
protected:
    SendCallAlertDlgTest() {
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    }

    // Opens the dialog for `recipient` modally; its window once it runs.
    HWND Run(std::shared_ptr<BUDDY_::CItem> recipient) {
        CSendCallAlertDlg& dialog = m_dialogs.emplace_back(&m_client, nullptr, std::move(recipient));
        m_result = m_ui.Start([&dialog] { return dialog.DoModal(nullptr); });
        return dialog;
    }
    CSendCallAlertDlg& Dialog() { return m_dialogs.back(); }
    // Ends the dialog with `button`, or with Escape for 0; its result, or 0 when it did not end.
    INT_PTR End(HWND dialog, int button = IDOK) {
        if (button == 0) {
            m_ui.Press(VK_ESCAPE);
        } else {
            m_ui.Click(dialog, button);
        }
        m_ui.RunUntilIdle();
        if (m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "the dialog did not end";
            return 0;
        }
        return m_result.get();
    }

    std::shared_ptr<BUDDY_::CBuddy> User(const std::wstring& name) {
        return std::make_shared<BUDDY_::CBuddy>(name, m_lock);
    }
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) {
        return std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    test::RecordingClient m_client;
    std::list<CSendCallAlertDlg> m_dialogs;
    test::UiHarness m_ui;  // after the dialogs, so that their windows go first
    std::future<INT_PTR> m_result;
};

// The box starts with the default text, all of it selected; only a change of the box makes its text the result.
TEST_F(SendCallAlertDlgTest, TheResultIsTheBoxsTextOnlyOnceTheBoxWasChanged) {
    struct Case {
        const char* name;
        std::wstring typed;
        UINT key;  // pressed after typing, 0 for none
        std::wstring result;
    };
    const Case cases[] = {
        {"OK at once", L"", 0, L""},
        {"the default typed again", L"Orvan me now!", 0, L"Orvan me now!"},
        {"all deleted", L"", VK_DELETE, L""},
        {"a text of its own", L"ring me", 0, L"ring me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND hwnd = Run(User(L"bob"));
        EXPECT_EQ(m_ui.Text(hwnd, kMessageBox), L"Orvan me now!");
        EXPECT_EQ(m_ui.OnUi([] { return GetFocus(); }), m_ui.Item(hwnd, kMessageBox));
        m_ui.Type(c.typed);
        if (c.key != 0) {
            m_ui.Press(c.key);
        }
        EXPECT_EQ(End(hwnd), IDOK);
        EXPECT_EQ(Dialog().GetResultText(), c.result);
        EXPECT_EQ(Dialog().GetLevel(), 0);
    }
}

TEST_F(SendCallAlertDlgTest, EscapeAndCancelEndItAsCancelled) {
    const HWND escaped = Run(User(L"bob"));
    EXPECT_EQ(End(escaped, 0), IDCANCEL);
    const HWND cancelled = Run(User(L"bob"));
    EXPECT_EQ(End(cancelled, IDCANCEL), IDCANCEL);
}

// A user has no level controls, and the box takes their room; a channel offers its two levels, the first chosen.
TEST_F(SendCallAlertDlgTest, OnlyAChannelOffersTheLevelsAndItsChoicesGiveOneAndThree) {
    const HWND user = Run(User(L"bob"));
    EXPECT_FALSE(m_ui.IsVisible(user, kLevelCaption));
    EXPECT_FALSE(m_ui.IsVisible(user, kLevelChoice));
    const auto [box, choice] = m_ui.OnUi([&] {
        return std::pair{kit::RectInParent(GetDlgItem(user, kMessageBox), user),
                         kit::RectInParent(GetDlgItem(user, kLevelChoice), user)};
    });
    EXPECT_EQ(box.bottom, choice.bottom);
    EXPECT_EQ(End(user), IDOK);
    EXPECT_EQ(Dialog().GetLevel(), 0);

    struct Case {
        int downs;  // presses of the down key in the choice
        int level;
    };
    for (const Case c : {Case{0, 1}, Case{1, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.downs << " down");
        const HWND channel = Run(Channel(L"news"));
        EXPECT_TRUE(m_ui.IsVisible(channel, kLevelChoice));
        EXPECT_EQ(m_ui.Text(channel, kLevelCaption), L"Who will receive");
        EXPECT_EQ(m_ui.Send(channel, kLevelChoice, CB_GETCOUNT), 2);
        EXPECT_EQ(m_ui.Send(channel, kLevelChoice, CB_GETCURSEL), 0);
        m_ui.Focus(channel, kLevelChoice);
        for (int i = 0; i < c.downs; ++i) {
            m_ui.Press(VK_DOWN);
        }
        EXPECT_EQ(End(channel), IDOK);
        EXPECT_EQ(Dialog().GetLevel(), c.level);
    }
}

// The English prompt is the display name alone, shown as typed: a "&" makes no mnemonic.
TEST_F(SendCallAlertDlgTest, ThePromptIsTheRecipientsNameAsTyped) {
    const HWND hwnd = Run(User(L"Tom & Jerry"));
    EXPECT_EQ(m_ui.Text(hwnd, kPrompt), L"Tom & Jerry");
    EXPECT_NE(m_ui.OnUi([&] { return GetWindowLongPtr(GetDlgItem(hwnd, kPrompt), GWL_STYLE); }) & SS_NOPREFIX, 0);
    EXPECT_EQ(m_ui.Text(hwnd), L"Send call alert");
    EXPECT_EQ(m_ui.Text(hwnd, IDOK), L"OK");
    EXPECT_EQ(m_ui.Text(hwnd, IDCANCEL), L"Cancel");
    EXPECT_EQ(End(hwnd, 0), IDCANCEL);
}

// Lines short enough for the box's width, since the box breaks lines only where the text does; eight characters
// each, so that the limit falls between two lines.
TEST_F(SendCallAlertDlgTest, APasteOfSixHundredCharactersKeepsFiveHundredAndTwelve) {
    const HWND hwnd = Run(User(L"bob"));
    std::wstring pasted;
    while (pasted.size() < 600) {
        pasted += L"ring!!\r\n";
    }
    pasted.resize(600);
    m_ui.OnUi([&] { EXPECT_TRUE(PutClipboardText(hwnd, pasted)); });
    m_ui.Send(hwnd, kMessageBox, WM_PASTE);
    EXPECT_EQ(m_ui.Text(hwnd, kMessageBox), pasted.substr(0, 512));
    EXPECT_EQ(End(hwnd), IDOK);
    EXPECT_EQ(Dialog().GetResultText(), pasted.substr(0, 512));
}

}  // namespace
