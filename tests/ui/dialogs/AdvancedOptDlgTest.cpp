#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "net/CServers.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

constexpr int kOk = CAdvancedOptDlg::kOk;
constexpr int kApply = CAdvancedOptDlg::kApply;
constexpr int kAdvancedOptDlgCancel = CAdvancedOptDlg::kCancel;
// Both messages go to the main window and carry the dialog's handle as LPARAM.
constexpr UINT kApplied = CAdvancedOptDlg::UM_OPTIONS_APPLIED;
constexpr UINT kClosed = CAdvancedOptDlg::UM_OPTIONS_CLOSED;

class AdvancedOptDlgTest : public test::OptionsFixture {
protected:
    // Returns the ids in the toolbar's own order, so a comparison checks the order of the pages as
    // well as their presence.
    std::vector<int> ButtonIds() {
        return m_ui.OnUi([this] {
            std::vector<int> ids;
            for (const HWND button : Dialog().Toolbar()->GetButtonWindows()) {
                ids.push_back(GetDlgCtrlID(button));
            }
            return ids;
        });
    }
    std::vector<std::wstring> ButtonTexts() {
        return m_ui.OnUi([this] {
            std::vector<std::wstring> texts;
            for (const HWND button : Dialog().Toolbar()->GetButtonWindows()) {
                texts.push_back(GetWindowText(button));
            }
            return texts;
        });
    }
    // The buttons are children of the toolbar and not of the dialog, so the lookup has to start
    // from the toolbar's window.
    HWND Button(int id) {
        return m_ui.OnUi([this, id] { return GetDlgItem(Dialog().Toolbar()->GetHwnd(), id); });
    }
    std::wstring CaptionBar() {
        return m_ui.OnUi([this] { return Dialog().Caption()->GetText(); });
    }
    // Gives 0 when no page is current, which is none of the page ids used here.
    int CurrentId() {
        return m_ui.OnUi([this] { return Dialog().CurrentPage() ? Dialog().CurrentPage()->GetPageId() : 0; });
    }
};

TEST_F(AdvancedOptDlgTest, EachModeShowsItsPagesAndTheFirstOneWithItsTitle) {
    const struct {
        bool gateway;
        std::vector<int> ids;
        std::vector<std::wstring> titles;
    } cases[] = {
        {true,
         {101, 104, 105, 106, 107, 108},
         {L"Interface", L"Audio", L"Connection", L"VOX", L"Radio", L"Local history"}},
        {false,
         {101, 102, 103, 104, 105, 106, 108},
         {L"Interface", L"Sound alerts", L"Control", L"Audio", L"Connection", L"VOX", L"Local history"}},
    };
    for (const auto& c : cases) {
        const HWND dialog = Open(c.gateway);
        EXPECT_EQ(ButtonIds(), c.ids);
        EXPECT_EQ(ButtonTexts(), c.titles);
        EXPECT_EQ(CurrentId(), 101);
        EXPECT_EQ(CaptionBar(), L"Interface");
        EXPECT_TRUE(m_ui.IsVisible(Page(101)));
        EXPECT_EQ(m_ui.CheckState(Dialog().Toolbar()->GetHwnd(), 101), BST_CHECKED);
        // Opening loads and localises each page of the mode exactly once, including those that
        // have not been shown yet.
        for (const int id : c.ids) {
            EXPECT_EQ(Page(id).loads, 1) << id;
            EXPECT_EQ(Page(id).localises, 1) << id;
        }
        m_ui.Press(VK_ESCAPE);
        // Escape and Cancel end the dialog with 1, OK ends it with 0.
        EXPECT_EQ(Result(), 1);
        EXPECT_FALSE(m_ui.OnUi([dialog] { return IsWindow(dialog); }));
    }
}

TEST_F(AdvancedOptDlgTest, AClickOnAButtonShowsItsPageFocusesItsFirstTabStopAndSetsTheCaption) {
    const HWND dialog = Open();
    m_ui.Click(Button(105));
    EXPECT_EQ(CurrentId(), 105);
    EXPECT_TRUE(m_ui.IsVisible(Page(105)));
    EXPECT_FALSE(m_ui.IsVisible(Page(101)));
    EXPECT_EQ(CaptionBar(), L"Connection");
    // Focus goes into the page, to its first tab stop, and does not stay on the clicked button.
    EXPECT_EQ(m_ui.OnUi([] { return GetFocus(); }), m_ui.Item(Page(105), test::StandInPage::kBox));
    EXPECT_EQ(m_ui.CheckState(Dialog().Toolbar()->GetHwnd(), 105), BST_CHECKED);
    EXPECT_EQ(m_ui.CheckState(Dialog().Toolbar()->GetHwnd(), 101), BST_UNCHECKED);
    m_ui.Click(dialog, kAdvancedOptDlgCancel);
    EXPECT_EQ(Result(), 1);
}

TEST_F(AdvancedOptDlgTest, APageThatRefusesToShowLeavesThePreviousOneShown) {
    Open();
    // The flag must be set before the click, as the page is asked when the dialog tries to show
    // it.
    m_ui.OnUi([this] { Page(104).refusesActivation = true; });
    m_ui.Click(Button(104));
    EXPECT_EQ(CurrentId(), 101);
    EXPECT_TRUE(m_ui.IsVisible(Page(101)));
    EXPECT_FALSE(m_ui.IsVisible(Page(104)));
    // The first activation came with opening the dialog. The second shows that the old page is
    // left before the new one is asked, and has to be activated again after the refusal.
    EXPECT_EQ(Page(101).activations, 2) << "shown again";
    EXPECT_EQ(CaptionBar(), L"Interface");
}

TEST_F(AdvancedOptDlgTest, ApplyComesWithAChangeAndGoesWithEveryApply) {
    const HWND dialog = Open();
    EXPECT_FALSE(m_ui.IsEnabled(dialog, kApply));
    m_ui.OnUi([this] { Page(104).Modify(); });
    EXPECT_TRUE(m_ui.IsEnabled(dialog, kApply));
    m_ui.Click(dialog, kApply);
    EXPECT_FALSE(m_ui.IsEnabled(dialog, kApply));
    // Only page 104 was modified, yet one Apply reaches all the pages of this mode.
    for (const int id : {101, 102, 103, 104, 105, 106, 108}) {
        EXPECT_EQ(Page(id).applies, 1) << id;
    }
    EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, LPARAM>>{{kApplied, reinterpret_cast<LPARAM>(dialog)}}));
    m_ui.Click(dialog, kOk);
    EXPECT_EQ(Result(), 0);
    // The earlier Apply cleared the pending change, so OK applies nothing again. It adds only the
    // closed message, and the list still holds a single applied message.
    EXPECT_EQ(Page(104).applies, 1) << "nothing pending at OK";
    EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, LPARAM>>{{kApplied, reinterpret_cast<LPARAM>(dialog)},
                                                              {kClosed, reinterpret_cast<LPARAM>(dialog)}}));
}

TEST_F(AdvancedOptDlgTest, OkAppliesOnlyWhatIsPendingAndAGoneMainWindowHearsNothing) {
    const struct {
        bool modified;
        bool ownerGone;
        int applies;
        std::vector<UINT> posted;
    } cases[] = {
        {false, false, 0, {kClosed}},
        {true, false, 1, {kApplied, kClosed}},
        {true, true, 1, {}},
    };
    for (const auto& c : cases) {
        // Over a window of its own, so that the main window's end does not take it along.
        const HWND dialog = Open(false, !c.ownerGone);
        if (c.modified) {
            m_ui.OnUi([this] { Page(106).Modify(); });
        }
        // The owner goes after the page was modified and before OK, so the dialog has to notice
        // its absence at the time of posting.
        if (c.ownerGone) {
            DestroyOwner();
        }
        // The recorded messages pile up over the rounds. Only those from this index on belong to
        // the click that follows.
        const std::size_t before = Posted().size();
        m_ui.Click(dialog, kOk);
        EXPECT_EQ(Result(), 0);
        EXPECT_EQ(Page(106).applies, c.applies);
        std::vector<UINT> posted;
        for (std::size_t i = before; i < Posted().size(); ++i) {
            EXPECT_EQ(Posted()[i].second, reinterpret_cast<LPARAM>(dialog));
            posted.push_back(Posted()[i].first);
        }
        EXPECT_EQ(posted, c.posted);
    }
}

TEST_F(AdvancedOptDlgTest, APageDisablingOkBringsApplyBackOnlyWhenItWasEnabled) {
    const struct {
        bool modified;
        LPARAM mayReturn;
        bool applyAfter;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases) {
        const HWND dialog = Open();
        if (c.modified) {
            m_ui.OnUi([this] { Page(101).Modify(); });
        }
        // WPARAM 0 disables OK and takes Apply with it, whatever its state was; WPARAM 1 enables
        // OK again.
        m_ui.Send(dialog, 0, CPageDlg::UM_ENABLE_OK, 0, 1);
        EXPECT_FALSE(m_ui.IsEnabled(dialog, kOk));
        EXPECT_FALSE(m_ui.IsEnabled(dialog, kApply));
        m_ui.Send(dialog, 0, CPageDlg::UM_ENABLE_OK, 1, c.mayReturn);
        EXPECT_TRUE(m_ui.IsEnabled(dialog, kOk));
        EXPECT_EQ(m_ui.IsEnabled(dialog, kApply), c.applyAfter);
        m_ui.Click(dialog, kAdvancedOptDlgCancel);
        EXPECT_EQ(Result(), 1);
    }
}

TEST_F(AdvancedOptDlgTest, NavigationAndHandsFreeReachThePages) {
    const HWND dialog = Open();
    // WPARAM names the page and LPARAM is handed on to it: page 106 becomes current and receives
    // the 3. The toolbar has to follow, although no button was clicked.
    m_ui.Send(dialog, 0, CPageDlg::UM_NAVIGATE, 106, 3);
    EXPECT_EQ(CurrentId(), 106);
    EXPECT_EQ(Page(106).navigations, std::vector<int>{3});
    EXPECT_EQ(m_ui.CheckState(Dialog().Toolbar()->GetHwnd(), 106), BST_CHECKED);
    m_ui.Send(dialog, 0, CPageDlg::UM_VOX_HANDSFREE, 1, 0);
    // The hands-free state goes to pages other than the current one, which is 106 at this point.
    // Each gets it once, with WPARAM 1 arriving as true.
    EXPECT_EQ(Page(101).voxStates, std::vector<bool>{true});
    EXPECT_EQ(Page(108).voxStates, std::vector<bool>{true});
}

TEST_F(AdvancedOptDlgTest, TallPagesAndManyButtonsGrowTheWindowAndTheButtonsFollowItsCorner) {
    const struct {
        const char* name;
        bool gateway;
        LONG pageHeight;
    } cases[] = {{"small pages, six buttons", true, 60}, {"seven buttons", false, 60}, {"tall page", true, 300}};
    for (const auto& c : cases) {
        // Only page 104 varies in height, the others stay at 60, so in the last case a page that
        // is not the one shown at opening has to make the window grow. The sizes are set before
        // Open, when the window is laid out. Ids that the mode does not use can stay in the map.
        m_pageSizes = {{104, SIZE{290, c.pageHeight}}};
        for (const int id : {101, 102, 103, 105, 106, 107, 108}) {
            m_pageSizes[id] = SIZE{290, 60};
        }
        const HWND dialog = Open(c.gateway);
        m_ui.OnUi([&] {
            RECT client;
            GetClientRect(dialog, &client);
            const RECT page = kit::RectInParent(Page(104), dialog);
            const RECT apply = kit::RectInParent(GetDlgItem(dialog, kApply), dialog);
            // Apply must lie below the page's lower edge, so a page 300 high may not run under the
            // buttons.
            EXPECT_GE(apply.top, page.bottom) << c.name;
            const std::vector<HWND> buttons = Dialog().Toolbar()->GetButtonWindows();
            const RECT last = kit::RectInParent(buttons.back(), Dialog().Toolbar()->GetHwnd());
            RECT toolbar;
            GetClientRect(Dialog().Toolbar()->GetHwnd(), &toolbar);
            EXPECT_LE(last.bottom, toolbar.bottom) << c.name << ": every button fits";
            const RECT first = kit::RectInParent(buttons.front(), Dialog().Toolbar()->GetHwnd());
            EXPECT_EQ(first.left, 5) << c.name;
            EXPECT_EQ(first.top, 4) << c.name;
            // A button's height is 68 percent of its width in whole pixels: a width of 75 gives
            // 5100 / 100 = 51.
            EXPECT_EQ(first.bottom - first.top, (first.right - first.left) * 68 / 100) << c.name;
            // These distances to the lower right corner are taken before the resize and have to be
            // the same afterwards.
            const int right = client.right - apply.right;
            const int bottom = client.bottom - apply.bottom;
            RECT window;
            GetWindowRect(dialog, &window);
            // The window grows by 40 and 30, and the buttons are measured in the same call on the
            // UI thread. The new layout must therefore be in place when SetWindowPos returns.
            SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top + 30,
                         SWP_NOMOVE | SWP_NOZORDER);
            GetClientRect(dialog, &client);
            const RECT moved = kit::RectInParent(GetDlgItem(dialog, kApply), dialog);
            EXPECT_EQ(client.right - moved.right, right) << c.name;
            EXPECT_EQ(client.bottom - moved.bottom, bottom) << c.name;
            const RECT ok = kit::RectInParent(GetDlgItem(dialog, kOk), dialog);
            // OK is checked against Apply, so the buttons move together and keep a common lower
            // edge.
            EXPECT_EQ(ok.bottom, moved.bottom) << c.name;
        });
        m_ui.Click(dialog, kAdvancedOptDlgCancel);
        EXPECT_EQ(Result(), 1);
    }
}

TEST_F(AdvancedOptDlgTest, ALanguageSwitchAndLocaliseTranslateEverything) {
    // The texts leave out Cancel and most page titles on purpose of the check below: a missing
    // text must fall back to the built-in one instead of becoming empty.
    Json::Value german;
    german["settings"]["title"] = "Einstellungen";
    german["settings"]["interface"]["title"] = "Oberfläche";
    german["settings"]["connection"]["title"] = "Verbindung";
    german["buttons"]["ok"] = "Gut";
    german["buttons"]["apply"] = "Anwenden";
    UseLanguages({{"de", test::LanguageJson("Deutsch", {}, german)}});
    const HWND dialog = Open();
    EXPECT_EQ(m_ui.Text(dialog, kOk), L"OK");
    std::wstring code = L"de";
    // The language object stays the same and changes its content while the dialog is open. The
    // shown texts are compared after Localise has read them again.
    ASSERT_TRUE(m_ui.OnUi([&] { return m_client.GetLanguage()->SetLanguage(code); }));
    m_ui.OnUi([this] { Dialog().Localise(); });
    EXPECT_EQ(m_ui.Text(dialog), L"Einstellungen");
    EXPECT_EQ(m_ui.Text(dialog, kOk), L"Gut");
    EXPECT_EQ(m_ui.Text(dialog, kApply), L"Anwenden");
    EXPECT_EQ(m_ui.Text(dialog, kAdvancedOptDlgCancel), L"Cancel") << "the built-in text where the language has none";
    // The first button belongs to page 101, which is also the current page, so its new title must
    // appear on the button, in the caption bar and on the page itself.
    EXPECT_EQ(ButtonTexts()[0], L"Oberfläche");
    EXPECT_EQ(CaptionBar(), L"Oberfläche");
    EXPECT_EQ(Page(101).GetTitle(), L"Oberfläche");
    EXPECT_EQ(Page(105).GetTitle(), L"Verbindung");
    // Once at opening and once through Localise, although page 105 has not been shown.
    EXPECT_EQ(Page(105).localises, 2);
}

TEST_F(AdvancedOptDlgTest, AnEmptyTitleGivesTheTemplateCaptionWithTheProductName) {
    Json::Value empty;
    // The title is present but empty, which is not the same as a missing text. The dialog must
    // treat it as no title and use its template caption.
    empty["settings"]["title"] = "";
    UseLanguages({{"xx", test::LanguageJson("Empty", {}, empty)}});
    std::wstring code = L"xx";
    // Language and servers are both in place before Open, because this title is checked without a
    // later Localise.
    ASSERT_TRUE(m_client.GetLanguage()->SetLanguage(code));
    const auto servers = std::make_shared<CServers>(m_client.GetLog(), std::string(R"({"network":"acme"})"));
    m_client.SetResult<&CClient::GetServers>(servers);
    const HWND dialog = Open();
    // An empty short name would let the next comparison pass with just " options", so it is ruled
    // out first.
    ASSERT_FALSE(servers->GetShortName().empty());
    EXPECT_EQ(m_ui.Text(dialog), servers->GetShortName() + L" options");
}

}  // namespace
