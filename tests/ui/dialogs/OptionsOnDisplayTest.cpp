#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Bitmap.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/ui/Input.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/ScriptedSerial.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/X11Desktop.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CConnectionDlg.h"
#include "ui/dialogs/options/CRadioDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/dialogs/options/RadioSubPage.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CRadioDlg;
namespace radio = NAdvOpt::radio;
using NAdvOpt::CAdvancedOptDlg;

// What the user finds of the window: its title and the middle of the Connection button on the screen.
struct Target {
    std::string title;
    POINT button{};
};

// What the Connection page's selection showed.
struct Selection {
    int page = 0;
    std::wstring caption;
    bool checked = false;
    bool shown = false;
};

// The options window with the program's pages over the recording client, run modally on this thread and shown on a
// display by the presenter. The user acts through XTest from a thread of its own, in real time, and reads the window
// through the UI-thread dispatcher, whose calls the modal loop runs.
class OptionsOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_desktop.IsRunning()) {
            GTEST_SKIP() << XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_desktop.IsReady());
        auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"OrvanTeam", L"OrvanTeam");
        settings->Load(L"", Json::Value());
        m_client.SetResult<&CClient::GetSettings>(settings);
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::IsGatewayMode>(false);
        m_dispatcher = std::make_unique<kit::UiThread>();
        m_owner = CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr);
        m_dialog = std::make_unique<CAdvancedOptDlg>(
            CAdvancedOptDlg::Services{&m_client, m_owner, nullptr, m_dispatcher.get(), NAdvOpt::MakeOptionPage}, true);
    }

    void TearDown() override {
        m_dialog.reset();
        if (m_owner) {
            DestroyWindow(m_owner);
        }
        m_dispatcher.reset();
    }

    // Runs `call` on the UI thread and waits for its answer; none when the UI thread did not run it.
    template <class R>
    std::optional<R> OnUi(std::function<R()> call) {
        const auto answer = std::make_shared<std::promise<R>>();
        std::future<R> future = answer->get_future();
        m_dispatcher->Post([answer, call] { answer->set_value(call()); });
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            return std::nullopt;
        }
        return future.get();
    }
    // Waits, answering the window manager's requests meanwhile, until `done`.
    bool Until(const std::function<bool()>& done) {
        return Eventually([&] {
            m_desktop.Manager().Poll();
            return done();
        });
    }
    // The window's title and the page button `pageId` once the window is made.
    std::optional<Target> FindTarget(int pageId = CConnectionDlg::kPageId) {
        std::optional<Target> target;
        Until([&] {
            target = OnUi<std::optional<Target>>([this, pageId]() -> std::optional<Target> {
                         const HWND button =
                             m_dialog->Toolbar() ? GetDlgItem(m_dialog->Toolbar()->GetHwnd(), pageId) : nullptr;
                         if (!button) {
                             return std::nullopt;
                         }
                         RECT rect{};
                         GetWindowRect(button, &rect);
                         return Target{WideToUtf8(GetWindowText(*m_dialog)),
                                       POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}};
                     }).value_or(std::nullopt);
            return target.has_value();
        });
        return target;
    }
    std::optional<Selection> Selected() {
        return OnUi<Selection>([this] {
            Selection selection;
            if (const auto& page = m_dialog->CurrentPage()) {
                selection.page = page->GetPageId();
                selection.shown = IsWindowVisible(page->m_hWnd);
            }
            selection.caption = m_dialog->Caption()->GetText();
            selection.checked = SendMessage(GetDlgItem(m_dialog->Toolbar()->GetHwnd(), CConnectionDlg::kPageId),
                                            BM_GETCHECK, 0, 0) == BST_CHECKED;
            return selection;
        });
    }
    bool PointerAt(POINT point) {
        return Until([&] {
            const auto cursor = OnUi<POINT>([] { return GetCursorPos(); });
            return cursor && cursor->x == point.x && cursor->y == point.y;
        });
    }

    // A click of the user's at a point of the screen, once the pointer is there.
    bool ClickAt(POINT point) {
        m_desktop.User().Move(point.x, point.y);
        if (!PointerAt(point)) {
            return false;
        }
        m_desktop.User().Button(1, true);
        m_desktop.User().Button(1, false);
        return true;
    }

    // The user: once the window has the display's focus, a click on the Connection button, and Escape once the
    // page shows. Closes the window instead should a step not come about, so that the modal run ends.
    void Act() {
        const auto target = FindTarget();
        if (target && Until([&] { return m_desktop.User().HasFocus(target->title); })) {
            if (ClickAt(target->button) &&
                Until([&] { return (m_selection = Selected()) && m_selection->page == CConnectionDlg::kPageId; })) {
                m_desktop.User().Tap(XK_Escape);
                return;
            }
        }
        CloseWindow(target);
    }

    void CloseWindow(const std::optional<Target>& target) {
        m_closedByTest = true;
        m_desktop.User().CloseWindowTitled(target ? target->title : std::string());
    }

    X11Desktop m_desktop;
    IsolatedRoot m_root;
    RecordingClient m_client;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_owner = nullptr;
    std::unique_ptr<CAdvancedOptDlg> m_dialog;
    std::optional<Selection> m_selection;
    bool m_closedByTest = false;
};

TEST_F(OptionsOnDisplayTest, AClickOnTheConnectionButtonShowsItsPageAndEscapeEndsTheWindowWithOne) {
    std::thread user([this] { Act(); });
    const INT_PTR result = m_dialog->DoModal(m_owner);
    user.join();
    EXPECT_FALSE(m_closedByTest);
    ASSERT_TRUE(m_selection);
    EXPECT_EQ(m_selection->page, CConnectionDlg::kPageId);
    EXPECT_TRUE(m_selection->shown);
    EXPECT_TRUE(m_selection->checked);
    EXPECT_EQ(m_selection->caption, L"Connection");
    EXPECT_EQ(result, 1);
}

// The options window of gateway mode on a machine without radio devices: the user opens the radio page from its
// button and clicks the RX tab.
class RadioOnDisplayTest : public OptionsOnDisplayTest {
protected:
    void SetUp() override {
        OptionsOnDisplayTest::SetUp();
        InitCommonControls();
        m_client.SetResult<&CClient::IsGatewayMode>(true);
    }

    // The radio page's sub-page of that side; null before the page is made.
    HWND Side(bool transmit) {
        return OnUi<HWND>([this, transmit] {
                   const auto found = m_dialog->Pages().find(CRadioDlg::kPageId);
                   if (found == m_dialog->Pages().end()) {
                       return HWND{};
                   }
                   for (HWND child = GetWindow(found->second->m_hWnd, GW_CHILD); child;
                        child = GetWindow(child, GW_HWNDNEXT)) {
                       if ((GetDlgItem(child, radio::kWakeUp) != nullptr) == transmit && GetDlgItem(child, 1159)) {
                           return child;
                       }
                   }
                   return HWND{};
               })
            .value_or(nullptr);
    }
    std::optional<POINT> RxTabOnScreen() {
        return OnUi<POINT>([this] {
            const HWND tab = GetDlgItem(m_dialog->Pages().at(CRadioDlg::kPageId)->m_hWnd, CRadioDlg::kTab);
            RECT item{};
            SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
            POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ClientToScreen(tab, &centre);
            return centre;
        });
    }
    bool Shows(HWND window) {
        return OnUi<bool>([window] { return IsWindowVisible(window); }).value_or(false);
    }

    // The user: the Radio button, then the RX tab; what the window shows then is kept, and Escape ends it.
    void ActOnRadio() {
        const auto target = FindTarget(CRadioDlg::kPageId);
        if (target && Until([&] { return m_desktop.User().HasFocus(target->title); }) && ClickAt(target->button) &&
            Until([&] { return Side(false) != nullptr && Shows(Side(true)); })) {
            const auto tab = RxTabOnScreen();
            if (tab && ClickAt(*tab) && Until([&] { return Shows(Side(false)) && !Shows(Side(true)); })) {
                m_rendering = OnUi<HBITMAP>([this] { return RenderWindow(m_dialog->m_hWnd); }).value_or(nullptr);
                m_desktop.User().Tap(XK_Escape);
                return;
            }
        }
        CloseWindow(target);
    }

    // No serial port and no CM108 device, whatever the machine has.
    ScopedSerial m_ports;
    ScopedHidraw m_chips;
    HBITMAP m_rendering = nullptr;
};

TEST_F(RadioOnDisplayTest, AClickOnTheRxTabShowsTheRxSubPageWithNothingOfTheTxPageOverIt) {
    std::thread user([this] { ActOnRadio(); });
    m_dialog->DoModal(m_owner);
    user.join();
    EXPECT_FALSE(m_closedByTest);
    ASSERT_NE(m_rendering, nullptr);
    EXPECT_TRUE(MatchesReference(*m_rendering, TALVIK_UI_DIALOGS_REFERENCES "/options-radio-rx.png"));
    DeleteObject(m_rendering);
}

}  // namespace
}  // namespace test
