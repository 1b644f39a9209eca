/*
 * Drives property sheets through a test harness, both as wizards with Back, Next and Finish and as
 * tabbed sheets with OK, Cancel and Apply. Pages write the notifications they get to a log shared
 * by the whole sheet and answer them from fields a test may change while the sheet is open. The
 * Wizard and Tabbed structs build the pages, add them to a sheet and show it on the harness; tests
 * then click or press keys and compare the current page, the button states and the order of the
 * log. Flags, titles and templates that a sheet copies must be set before its pages are added.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/window/CPropertyPageImpl.h"
#include "platform/toolkit/window/CPropertySheetImpl.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/TestControls.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

// The height is in dialog units, like the rest of the rectangle, whose top is 0; the pages differ
// in it so that a test can tell which one sets the size of the sheet.
DialogTemplate PageTemplate(const wchar_t* caption, LONG height) {
    DialogTemplate dialog = *ParseDialogTemplate(R"({
        "style": "WS_POPUP | WS_CAPTION | DS_SETFONT", "rect": [0, 0, 200, 60],
        "font": {"size": 9, "face": "DejaVu Sans"},
        "controls": [
            {"class": "EDIT", "id": 10, "text": "", "style": "WS_VISIBLE | WS_TABSTOP | WS_BORDER",
             "rect": [5, 5, 150, 12]}
        ]})");
    dialog.caption = caption;
    dialog.rect.bottom = height;
    return dialog;
}

// A page that records the sheet's notifications as "name:event" and answers them as a test sets.
class Page : public CPropertyPageImpl<Page> {
public:
    // There is no dialog resource to name: the constructor hands over a template built in memory.
    static constexpr WORD IDD = 0;

    // The name is widened character by character, which is right for ASCII names only. The log is
    // kept by reference and has to outlive the page.
    Page(std::string name, std::vector<std::string>& log, LONG height = 60) : m_name(std::move(name)), m_log(log) {
        SetTemplate(PageTemplate(std::wstring(m_name.begin(), m_name.end()).c_str(), height));
    }

    // The buttons are set only when the page takes its turn. A page that refuses is passed by, and
    // the row then belongs to the page that is asked next.
    bool OnSetActive() {
        Record("setactive");
        if (accept) {
            SetWizardButtons(buttons);
        }
        return accept;
    }
    // A false answer keeps the page current, whether the user leaves by a button or by a tab.
    bool OnKillActive() {
        Record("killactive");
        return letGo;
    }
    int OnApply() {
        Record("apply");
        return applyAnswer;
    }
    void OnReset() { Record("reset"); }
    bool OnQueryCancel() {
        Record("querycancel");
        return letCancel;
    }
    // Zero lets the sheet go on to the page before; the same answer from OnWizardNext lets it go
    // on to the page after.
    int OnWizardBack() {
        Record("wizback");
        return 0;
    }
    int OnWizardNext() {
        Record("wiznext");
        // A handler's -1 keeps the sheet from advancing by itself.
        return onNext ? onNext(*this) : 0;
    }
    bool OnWizardFinish() {
        Record("wizfinish");
        return letFinish;
    }

    DWORD buttons = PSWIZB_NEXT;
    bool accept = true;
    bool letGo = true;
    bool letCancel = true;
    bool letFinish = true;
    int applyAnswer = static_cast<int>(PSNRET_NOERROR);
    std::function<int(Page&)> onNext;

private:
    // The event is written before the answer is given, so a refused request shows in the log too.
    void Record(const char* event) { m_log.push_back(m_name + ":" + event); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

class Sheet : public CPropertySheetImpl<Sheet> {
public:
    using CPropertySheetImpl::CPropertySheetImpl;
};

// Three pages in a wizard: Next only on the first, Back and Next on the second, Back and Finish on the last.
struct Wizard {
    // `before` sets up what the sheet copies when its pages are added.
    explicit Wizard(DWORD flags = 0, int exterior = -1, const std::function<void(Wizard&)>& before = nullptr) {
        test::RegisterTestControls();
        InitCommonControls();
        // The first page keeps the default of Page::buttons, Next alone.
        pages[1]->buttons = PSWIZB_BACK | PSWIZB_NEXT;
        pages[2]->buttons = PSWIZB_BACK | PSWIZB_FINISH;
        // A negative index means that no page hides the header. The flag has to be in m_psp before
        // Create is called on the page below.
        if (exterior >= 0) {
            pages[exterior]->m_psp.dwFlags |= PSP_HIDEHEADER;
        }
        sheet.m_psh.dwFlags |= PSH_WIZARD97 | flags;
        if (before) {
            before(*this);
        }
        for (auto& page : pages) {
            sheet.AddPage(page->Create());
        }
    }
    // Shows the wizard modeless on the UI thread.
    HWND Show() {
        return ui.Create([&] { return sheet.Create(nullptr); }, true);
    }
    HWND Button(int id) const { return GetDlgItem(sheet, id); }
    HWND Current() const { return sheet.GetActivePage(); }
    // Null until the page is first shown, which is how the tests tell that a page was never made.
    HWND PageWindow(int index) const { return *pages[index]; }
    void Click(int id) { ui.Click(sheet, id); }

    // Comes before the pages because their initialisers take a reference to it, and it must still
    // be there when they are destroyed.
    std::vector<std::string> log;
    std::unique_ptr<Page> pages[3] = {std::make_unique<Page>("one", log), std::make_unique<Page>("two", log),
                                      std::make_unique<Page>("three", log)};
    Sheet sheet{L"Set up"};
    test::UiHarness ui;  // last, so that the windows go before the objects they are bound to
};

// Next and Finish take turns in the row, so both have a shown flag; for Back only the enabled
// state is compared.
struct ButtonRow {
    bool backEnabled;
    bool nextShown;
    bool nextEnabled;
    bool finishShown;
    bool finishEnabled;

    bool operator==(const ButtonRow&) const = default;
};

ButtonRow RowOf(Wizard& wizard) {
    test::UiHarness& ui = wizard.ui;
    const HWND sheet = wizard.sheet;
    // The values are matched to ButtonRow's fields by position, so the two orders must be changed
    // together.
    return {ui.IsEnabled(sheet, ID_WIZBACK), ui.IsVisible(sheet, ID_WIZNEXT), ui.IsEnabled(sheet, ID_WIZNEXT),
            ui.IsVisible(sheet, ID_WIZFINISH), ui.IsEnabled(sheet, ID_WIZFINISH)};
}

TEST(PropertySheet, AWizardWalksNextBackAndFinishWithItsButtonsAsItsPagesSetThem) {
    Wizard wizard;
    ASSERT_NE(wizard.Show(), nullptr);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(0));
    // Read in the order of the fields: Back disabled, Next shown and enabled, Finish hidden and
    // disabled.
    EXPECT_EQ(RowOf(wizard), (ButtonRow{false, true, true, false, false}));
    EXPECT_EQ(wizard.PageWindow(1), nullptr) << "a page's window is made when it is first shown";

    wizard.Click(ID_WIZNEXT);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(1));
    EXPECT_FALSE(wizard.ui.IsVisible(wizard.PageWindow(0)));
    EXPECT_TRUE(wizard.ui.IsVisible(wizard.PageWindow(1)));
    EXPECT_EQ(RowOf(wizard), (ButtonRow{true, true, true, false, false}));

    wizard.Click(ID_WIZBACK);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(0));
    EXPECT_EQ(RowOf(wizard), (ButtonRow{false, true, true, false, false}));
    wizard.Click(ID_WIZBACK);  // disabled on the first page: nothing happens
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(0));

    wizard.Click(ID_WIZNEXT);
    wizard.Click(ID_WIZNEXT);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(2));
    EXPECT_EQ(RowOf(wizard), (ButtonRow{true, false, false, true, true}));
    // The low word is the default button's id and the high word says that there is one. On the
    // last page the default has moved to Finish, so that Return ends the wizard there.
    EXPECT_EQ(SendMessage(wizard.sheet, DM_GETDEFID, 0, 0), MAKELPARAM(ID_WIZFINISH, DC_HASDEFID));
    EXPECT_EQ(GetWindowText(wizard.sheet), L"Set up");

    wizard.Click(ID_WIZFINISH);
    EXPECT_EQ(wizard.sheet.GetResult(), 1);
    EXPECT_EQ(wizard.Current(), nullptr) << "an ended sheet has no current page";
    // The click on the disabled Back leaves no trace between the second "one:setactive" and the
    // "one:wiznext" after it. Finish ends the sheet without asking the last page for "killactive".
    EXPECT_EQ(wizard.log, (std::vector<std::string>{"one:setactive", "one:wiznext", "one:killactive", "two:setactive",
                                                    "two:wizback", "two:killactive", "one:setactive", "one:wiznext",
                                                    "one:killactive", "two:setactive", "two:wiznext", "two:killactive",
                                                    "three:setactive", "three:wizfinish"}));
}

TEST(PropertySheet, TheWizardButtonsFollowEveryCombinationOfFlags) {
    struct Case {
        DWORD flags;
        ButtonRow row;
    };
    // Either finish flag puts Finish in the place of Next, and the disabled one wins when both are
    // given. Without them Next stays visible and is enabled only by PSWIZB_NEXT, so flags of 0
    // give a Next that is shown but grey. PSWIZB_CANCEL changes nothing in the row.
    const Case cases[] = {
        {0, {false, true, false, false, false}},
        {PSWIZB_BACK, {true, true, false, false, false}},
        {PSWIZB_NEXT, {false, true, true, false, false}},
        {PSWIZB_BACK | PSWIZB_NEXT, {true, true, true, false, false}},
        {PSWIZB_FINISH, {false, false, false, true, true}},
        {PSWIZB_DISABLEDFINISH, {false, false, false, true, false}},
        {PSWIZB_FINISH | PSWIZB_DISABLEDFINISH, {false, false, false, true, false}},
        {PSWIZB_BACK | PSWIZB_DISABLEDFINISH, {true, false, false, true, false}},
        {PSWIZB_NEXT | PSWIZB_CANCEL, {false, true, true, false, false}},
    };
    // One wizard runs through all the cases, so each call must also undo what the one before it
    // set; after PSWIZB_DISABLEDFINISH alone, for example, PSWIZB_BACK has nothing to do with it
    // unless Next returns.
    Wizard wizard;
    ASSERT_NE(wizard.Show(), nullptr);
    for (const Case& c : cases) {
        wizard.sheet.SetWizardButtons(c.flags);
        // Lets the queue empty first, so the check holds even if the change travels as a posted
        // message.
        wizard.ui.RunUntilIdle();
        EXPECT_EQ(RowOf(wizard), c.row) << "flags " << c.flags;
        EXPECT_TRUE(wizard.ui.IsEnabled(wizard.sheet, IDCANCEL));
    }
}

TEST(PropertySheet, ANextHandlerMayMoveTheWizardItselfAndStay) {
    Wizard wizard;
    // The move happens inside the Next notification, while the first page is still current. The -1
    // then keeps the sheet from taking its own step on top, so page two is never made and
    // "one:killactive" is logged once.
    wizard.pages[0]->onNext = [&](Page& page) {
        page.GetPropertySheet().SetActivePage(2);
        return -1;
    };
    ASSERT_NE(wizard.Show(), nullptr);
    wizard.Click(ID_WIZNEXT);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(2));
    EXPECT_EQ(wizard.PageWindow(1), nullptr);
    EXPECT_EQ(wizard.log,
              (std::vector<std::string>{"one:setactive", "one:wiznext", "one:killactive", "three:setactive"}));
}

TEST(PropertySheet, APageThatRefusesItsTurnIsPassedByAndAPageThatHoldsOnStays) {
    Wizard wizard;
    // Next from page 0 asks page 1, is refused and lands on page 2; Back from page 2 meets the
    // same refusal and lands on page 0.
    wizard.pages[1]->accept = false;
    ASSERT_NE(wizard.Show(), nullptr);
    wizard.Click(ID_WIZNEXT);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(2));
    wizard.Click(ID_WIZBACK);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(0)) << "Back passes the refusing page by too";

    // This time the page being left refuses, so the wizard doesn't move at all.
    wizard.pages[0]->letGo = false;
    wizard.Click(ID_WIZNEXT);
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(0));
}

TEST(PropertySheet, CancelEndsAModalWizardUnlessThePageRefuses) {
    Wizard wizard;
    wizard.pages[0]->letCancel = false;
    // DoModal doesn't return until the sheet ends, so it is started on the harness, and the result
    // becomes ready only then. The test goes on clicking in the meantime.
    auto result = wizard.ui.Start([&] { return wizard.sheet.DoModal(nullptr); });
    ASSERT_NE(wizard.Current(), nullptr);
    wizard.Click(IDCANCEL);
    EXPECT_FALSE(test::IsReady(result)) << "a refused cancel keeps the wizard";
    wizard.pages[0]->letCancel = true;
    // Escape takes the same way as the Cancel button: the page is asked again, which gives the
    // second "querycancel" in the log, and only after its consent is it told to reset.
    wizard.ui.Press(VK_ESCAPE);
    ASSERT_TRUE(test::IsReady(result));
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(wizard.sheet.m_hWnd, nullptr);
    EXPECT_EQ(wizard.log,
              (std::vector<std::string>{"one:setactive", "one:querycancel", "one:querycancel", "one:reset"}));
}

TEST(PropertySheet, FinishEndsAModalWizardWithOne) {
    Wizard wizard;
    auto result = wizard.ui.Start([&] { return wizard.sheet.DoModal(nullptr); });
    // The click goes from page 0 to page 1, and the first Return from there to page 2, where the
    // second Return finds Finish as the default.
    wizard.Click(ID_WIZNEXT);
    wizard.ui.Press(VK_RETURN);  // Next is the default button
    EXPECT_EQ(wizard.Current(), wizard.PageWindow(2));
    wizard.ui.Press(VK_RETURN);  // and now Finish
    ASSERT_TRUE(test::IsReady(result));
    EXPECT_EQ(result.get(), 1);
}

TEST(PropertySheet, AWizardWithAHeaderPlacesItsPagesBelowTheDividerUnlessAPageHidesIt) {
    // The sheet has a header, and page 1, the middle one, is the page that hides it.
    Wizard wizard(PSH_HEADER, 1);
    ASSERT_NE(wizard.Show(), nullptr);
    const HWND divider = wizard.Button(ID_WIZHEADERDIVIDER);
    ASSERT_NE(divider, nullptr);
    const auto inSheet = [&](HWND hwnd) {
        RECT rect;
        GetWindowRect(hwnd, &rect);
        // Treats the rectangle as two points, its corners, and turns them from screen coordinates
        // into those of the sheet's client area, so that pages and buttons can be compared
        // directly.
        MapWindowPoints(nullptr, wizard.sheet, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    EXPECT_GT(inSheet(wizard.PageWindow(0)).top, inSheet(divider).top);
    wizard.Click(ID_WIZNEXT);
    RECT client;
    wizard.sheet.GetClientRect(&client);
    const RECT exterior = inSheet(wizard.PageWindow(1));
    // The page without a header starts at the very top and spans the full client width, but still
    // ends above the row of buttons.
    EXPECT_EQ(exterior.top, 0);
    EXPECT_EQ(exterior.right - exterior.left, client.right);
    EXPECT_LT(exterior.bottom, inSheet(wizard.Button(ID_WIZNEXT)).top);

    // Without PSH_HEADER the divider isn't merely hidden: there is no such window.
    Wizard plain;
    ASSERT_NE(plain.Show(), nullptr);
    EXPECT_EQ(plain.Button(ID_WIZHEADERDIVIDER), nullptr);
}

// A small banner: a blue square.
HBITMAP Banner() {
    const HDC screen = GetDC(nullptr);
    const HBITMAP banner = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(dc, banner);
    const RECT all{0, 0, 40, 40};
    const HBRUSH blue = CreateSolidBrush(RGB(40, 80, 200));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    // The banner must be out of the device context before that is deleted, as it lives on; the
    // caller owns it and deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return banner;
}

TEST(PropertySheet, TheHeaderShowsThePagesTitlesBesideTheBanner) {
    const HBITMAP banner = Banner();
    {
        // Banner and titles go in through the callback, because they have to be in place before
        // the constructor adds the pages.
        Wizard wizard(PSH_HEADER | PSH_USEHBMHEADER, -1, [&](Wizard& made) {
            made.sheet.m_psh.hbmHeader = banner;
            made.pages[0]->SetHeaderTitle(L"Choose a network");
            made.pages[0]->SetHeaderSubTitle(L"The service's name, or a server of your own");
        });
        ASSERT_NE(wizard.Show(), nullptr);
        EXPECT_TRUE(wizard.ui.MatchesReference(wizard.sheet, TALVIK_REFERENCES "/wizard-header.png"));
    }
    DeleteObject(banner);
}

// Two pages under a tab strip, with OK, Cancel and Apply.
struct Tabbed {
    Tabbed() {
        test::RegisterTestControls();
        InitCommonControls();
        for (auto& page : pages) {
            sheet.AddPage(page->Create());
        }
    }
    HWND Show() {
        return ui.Create([&] { return sheet.Create(nullptr); }, true);
    }
    void Click(int id) { ui.Click(sheet, id); }
    bool IsEnabled(int id) { return ui.IsEnabled(sheet, id); }
    // The user moves the strip to the tab beside, with the strip's arrow keys.
    void Tab(UINT arrow) {
        // The arrow keys reach the strip only while it has the focus, and showing a page may have
        // moved that into the page.
        ui.Focus(sheet.GetTabControl());
        ui.Press(arrow);
    }

    std::vector<std::string> log;
    // The second page is taller, 90 units against 60, so the sheet has to take its size from a
    // page that isn't shown first.
    std::unique_ptr<Page> pages[2] = {std::make_unique<Page>("one", log), std::make_unique<Page>("two", log, 90)};
    Sheet sheet{L"Options"};
    test::UiHarness ui;
};

TEST(PropertySheet, ASheetShowsItsPagesUnderTabsAtTheSizeOfTheLargest) {
    Tabbed tabbed;
    ASSERT_NE(tabbed.Show(), nullptr);
    const HWND tab = tabbed.sheet.GetTabControl();
    ASSERT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    wchar_t text[16] = {};
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 16;
    SendMessage(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), L"two") << "a page without a title of its own shows its template's caption";
    EXPECT_FALSE(tabbed.IsEnabled(ID_APPLY_NOW));

    tabbed.Tab(VK_RIGHT);
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(tabbed.sheet.GetActivePage(), static_cast<HWND>(*tabbed.pages[1]));
    // Both windows exist by now, since both pages have been shown, and they share one rectangle
    // although their templates differ in height.
    RECT one;
    RECT two;
    GetWindowRect(*tabbed.pages[0], &one);
    GetWindowRect(*tabbed.pages[1], &two);
    EXPECT_EQ(one, two);
    RECT taller{0, 0, 200, 90};
    // Turns the template's 90 dialog units into pixels by the page's own font, the least height
    // the page may have.
    MapDialogRect(*tabbed.pages[1], &taller);
    EXPECT_GE(two.bottom - two.top, taller.bottom);

    tabbed.pages[1]->letGo = false;
    tabbed.Tab(VK_LEFT);
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1) << "a page that holds on keeps its tab";
    // The refused move is logged as "two:killactive" with no "one:setactive" after it.
    EXPECT_EQ(tabbed.log,
              (std::vector<std::string>{"one:setactive", "one:killactive", "two:setactive", "two:killactive"}));
}

TEST(PropertySheet, ApplyAndOkApplyEveryPageMadeAndApplyFollowsTheChanges) {
    Tabbed tabbed;
    ASSERT_NE(tabbed.Show(), nullptr);
    tabbed.Tab(VK_RIGHT);
    tabbed.pages[1]->SetModified();
    EXPECT_TRUE(tabbed.IsEnabled(ID_APPLY_NOW));
    tabbed.pages[1]->SetModified(false);
    EXPECT_FALSE(tabbed.IsEnabled(ID_APPLY_NOW));
    // Marks the page changed again, because a disabled Apply would ignore the click below.
    tabbed.pages[1]->SetModified();

    tabbed.log.clear();
    tabbed.Click(ID_APPLY_NOW);
    // The current page is asked first whether it can be left, then the pages that have been made
    // are applied in their order, not starting from the current one.
    EXPECT_EQ(tabbed.log, (std::vector<std::string>{"two:killactive", "one:apply", "two:apply"}));
    EXPECT_FALSE(tabbed.IsEnabled(ID_APPLY_NOW));
    EXPECT_EQ(tabbed.sheet.GetResult(), -1) << "Apply leaves the sheet open";

    tabbed.log.clear();
    tabbed.Click(IDOK);
    // OK applies again although Apply has just done so and nothing changed since; it differs from
    // Apply in ending the sheet with 1.
    EXPECT_EQ(tabbed.log, (std::vector<std::string>{"two:killactive", "one:apply", "two:apply"}));
    EXPECT_EQ(tabbed.sheet.GetResult(), 1);
}

TEST(PropertySheet, APageThatRefusesToApplyKeepsTheSheetOpen) {
    struct Case {
        LRESULT answer;
        int current;  // the page shown afterwards
    };
    // Page 0 refuses while page 1 is showing. PSNRET_INVALID brings the refusing page to the
    // front, and PSNRET_INVALID_NOCHANGEPAGE leaves the user on page 1.
    const Case cases[] = {{PSNRET_INVALID, 0}, {PSNRET_INVALID_NOCHANGEPAGE, 1}};
    for (const Case& c : cases) {
        Tabbed tabbed;
        tabbed.pages[0]->applyAnswer = static_cast<int>(c.answer);
        ASSERT_NE(tabbed.Show(), nullptr);
        tabbed.Tab(VK_RIGHT);
        tabbed.log.clear();
        tabbed.Click(IDOK);
        EXPECT_EQ(tabbed.sheet.GetResult(), -1) << c.answer;
        EXPECT_EQ(tabbed.sheet.GetActiveIndex(), c.current) << c.answer;
        // Both answers log "two:killactive" and "one:apply"; the third entry for PSNRET_INVALID is
        // the "one:setactive" of the page brought forward.
        EXPECT_EQ(tabbed.log.size(), c.answer == PSNRET_INVALID ? 3u : 2u) << "two:apply is never asked";
    }
}

TEST(PropertySheet, AModalSheetEndsWithOneForOkAndZeroForCancel) {
    struct Case {
        int button;
        INT_PTR result;
        std::vector<std::string> log;
    };
    // Only the first page was ever shown, so page two gets neither apply nor reset. Cancel asks
    // and resets without a "killactive".
    const Case cases[] = {
        {IDOK, 1, {"one:setactive", "one:killactive", "one:apply"}},
        {IDCANCEL, 0, {"one:setactive", "one:querycancel", "one:reset"}},
    };
    for (const Case& c : cases) {
        Tabbed tabbed;
        auto result = tabbed.ui.Start([&] { return tabbed.sheet.DoModal(nullptr); });
        tabbed.Click(c.button);
        ASSERT_TRUE(test::IsReady(result));
        EXPECT_EQ(result.get(), c.result);
        EXPECT_EQ(tabbed.log, c.log);
    }
}

TEST(PropertySheet, PagesNeverShownInASheetAreReleasedWithIt) {
    int released = 0;
    PROPSHEETPAGE description;
    // The first flag makes pResource point to a template in memory, and the second has pfnCallback
    // called.
    description.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
    const DialogTemplate dialog = PageTemplate(L"lone", 60);
    description.pResource = &dialog;
    description.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
    // A lambda that serves as a plain function pointer can't capture, so the counter's address
    // travels in lParam.
    description.lParam = reinterpret_cast<LPARAM>(&released);
    // The comparison adds 1 for a release and 0 for any other message, so the count shows releases
    // alone.
    description.pfnCallback = [](HWND, UINT message, PROPSHEETPAGE* page) -> UINT {
        *reinterpret_cast<int*>(page->lParam) += message == PSPCB_RELEASE;
        return 1;
    };
    {
        // The sheet is never shown, so it is its destructor that has to release the page it was
        // given.
        Sheet sheet;
        sheet.AddPage(CreatePropertySheetPage(&description));
    }
    EXPECT_EQ(released, 1);
    PROPSHEETPAGE missing;
    missing.pfnDlgProc = description.pfnDlgProc;
    // No template has this id, so the page is refused when it is created and not later when it
    // would be shown.
    missing.templateId = 59999;
    EXPECT_EQ(CreatePropertySheetPage(&missing), nullptr);
    // A header that describes no pages can't be shown, and the call reports that with -1.
    PROPSHEETHEADER empty;
    EXPECT_EQ(PropertySheet(&empty), -1);
}

}  // namespace
