/*
 * Wizards are built over dialog templates in memory, run on the harness's UI thread, and checked
 * through their control states, their rendered pixels and the rectangles their header hook was
 * given. The Wizard struct joins two pages, a recording frame and the harness; Show creates the
 * window and Render paints it, which also refreshes what the frame recorded. Further tests cover
 * the widening of a banner, the reading of window texts and a frame whose texts come from the
 * localisation. Windows belong to the UI thread, so work on them goes through the harness.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/IconResource.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/wizards/CMbPropertyPage.h"
#include "ui/kit/wizards/CMbPropertySheet.h"
#include "ui/kit/wizards/CPropPage.h"
#include "ui/kit/wizards/CPropSheet.h"
#include "ui/kit/wizards/WindowTexts.h"
#include "ui/kit/wizards/WizardBanner.h"

namespace {

using namespace plat;

constexpr COLORREF kBannerColour = RGB(40, 80, 200);

// The edit control with id 10 is the one the font and text tests look up. The style is that of a
// child, so tests that open the template as a dialog of its own replace it with WS_POPUP.
DialogTemplate PageTemplate() {
    return *ParseDialogTemplate(R"({
        "style": "WS_CHILD | DS_SETFONT", "rect": [0, 0, 290, 115],
        "font": {"size": 8, "face": "MS Shell Dlg"},
        "controls": [
            {"class": "EDIT", "id": 10, "style": "WS_VISIBLE | WS_TABSTOP | WS_BORDER", "rect": [5, 5, 150, 12]}
        ]})");
}

// A page of built-in titles over a template in memory.
class Page : public WIZARDS::CPropPage<0, Page> {
public:
    Page(std::wstring title, std::wstring headerTitle) : CPropPage(std::move(title), std::move(headerTitle)) {
        SetTemplate(PageTemplate());
    }
    bool OnSetActive() {
        // Each activation sets the buttons afresh, so a wizard just shown starts with Next offered
        // and neither Back nor Finish.
        GetFrame()->SetButtons(PSWIZB_NEXT | PSWIZB_CANCEL);
        return true;
    }
};

// A frame that paints its header as the configuration wizard does and records what the hook was given.
class Frame : public WIZARDS::CPropSheet {
public:
    Frame() : CPropSheet(nullptr) { SetTitle(L"Frame test"); }

    RECT title{};
    RECT left{};
    RECT page{};
    bool titleDrawn = false;

protected:
    // Each paint overwrites the record, so a test has to render again after changing pages before
    // it reads these fields.
    void OnPaintHeader(HDC dc, const RECT& titleRect, const RECT& leftArea, const RECT& pageArea) override {
        title = titleRect;
        left = leftArea;
        page = pageArea;
        // Taken from the text of the current title and not from what was painted; the tests look
        // for text pixels separately.
        titleDrawn = !CurrentHeaderTitle().empty();
        PaintTitleThenAreas(dc, titleRect, leftArea, pageArea);
    }
};

// A bitmap of one colour, with its first column in another.
HBITMAP Picture(int width, int height, COLORREF colour, COLORREF firstColumn) {
    const HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(dc, bitmap);
    const auto fill = [&](RECT rect, COLORREF with) {
        const HBRUSH brush = CreateSolidBrush(with);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    };
    fill({0, 0, width, height}, colour);
    // Drawn second so that it covers column 0 of the first fill; the right edge of a rectangle is
    // exclusive, so {0, 0, 1, height} is one column wide.
    fill({0, 0, 1, height}, firstColumn);
    // The bitmap must be out of the device context before that is deleted, and before the caller
    // can delete the bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

COLORREF PixelAt(const BitmapObject& bitmap, int x, int y) {
    // Rows lie one after another from the top without padding: in a bitmap 60 wide, the pixel (21,
    // 5) is word 5 * 60 + 21 = 321. Coordinates are not checked against the size.
    const std::uint32_t word = bitmap.PixelData()[y * bitmap.width + x];
    // A pixel word holds red in its high byte, while a COLORREF holds it in the low one. The
    // banner colour is stored as 0x2850C8 and comes back as RGB(40, 80, 200).
    return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

struct Wizard {
    explicit Wizard(int bannerWidth = 500, const wchar_t* secondHeaderTitle = L"Second") {
        InitCommonControls();
        const HBITMAP banner = Picture(bannerWidth, 58, kBannerColour, kBannerColour);
        frame.SetBanner(banner);
        // Deleted as soon as it is handed over, so the frame has to paint from a picture of its
        // own.
        DeleteObject(banner);
        second = std::make_unique<Page>(L"Two", secondHeaderTitle);
        frame.AddWizardPage(first);
        frame.AddWizardPage(*second);
    }
    HWND Show() {
        return ui.Create([&] { return frame.Create(nullptr); }, true);
    }
    std::unique_ptr<BitmapObject> Render() {
        // RenderWindow returns a bitmap the caller owns; the unique_ptr takes it over. Painting
        // happens on the UI thread, and the hook has filled the frame's fields by the time this
        // returns.
        return std::unique_ptr<BitmapObject>(ui.OnUi([&] { return RenderWindow(frame); }));
    }
    // Whether any pixel of `rect` in the rendering is the text's colour.
    bool HasTextIn(const BitmapObject& rendering, const RECT& rect) const {
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                // The match is exact, so blended edges of letters do not count and at least one
                // pixel has to carry the pure text colour. An empty rectangle yields false.
                if (PixelAt(rendering, x, y) == GetSysColor(COLOR_BTNTEXT)) {
                    return true;
                }
            }
        }
        return false;
    }

    Page first{L"One", L"First header"};
    std::unique_ptr<Page> second;
    // Declared after the pages, so the frame is destroyed before them.
    Frame frame;
    test::UiHarness ui;  // last, so that the windows go before the objects bound to them
};

TEST(WizardFrames, TheButtonsFollowSetButtonsAndTheSettersInTheOrderTheyCame) {
    using Step = std::function<void(WIZARDS::CPropSheetBase&)>;
    struct Row {
        bool back, next, finishShown, finishEnabled, cancel;
        bool operator==(const Row&) const = default;
    };
    // The rows build on each other, since one wizard goes through them all without a reset.
    // "Cancel disabled" touches Cancel alone and so expects Back off and Next on, as the row
    // before left them; moving or removing a row changes what later ones must expect. SetButtons
    // without PSWIZB_CANCEL leaves Cancel enabled, as the first row shows.
    const struct {
        const char* name;
        std::vector<Step> steps;
        Row row;
    } cases[] = {
        {"disabled Finish, then enabled",
         {[](auto& f) { f.SetButtons(PSWIZB_DISABLEDFINISH); }, [](auto& f) { f.SetFinishEnabled(true); }},
         {false, false, true, true, true}},
        {"Back and Next, Next then disabled",
         {[](auto& f) { f.SetButtons(PSWIZB_BACK | PSWIZB_NEXT); }, [](auto& f) { f.SetNextEnabled(false); }},
         {true, false, false, false, true}},
        {"Back disabled, Next offered",
         {[](auto& f) { f.SetButtons(PSWIZB_BACK | PSWIZB_NEXT); }, [](auto& f) { f.SetBackEnabled(false); }},
         {false, true, false, false, true}},
        {"Cancel disabled", {[](auto& f) { f.SetCancelEnabled(false); }}, {false, true, false, false, false}},
        {"Cancel enabled again", {[](auto& f) { f.SetCancelEnabled(true); }}, {false, true, false, false, true}},
        {"Finish", {[](auto& f) { f.SetButtons(PSWIZB_BACK | PSWIZB_FINISH); }}, {true, false, true, true, true}},
    };
    Wizard wizard;
    ASSERT_NE(wizard.Show(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wizard.ui.OnUi([&] {
            for (const Step& step : c.steps) {
                step(wizard.frame);
            }
        });
        test::UiHarness& ui = wizard.ui;
        const HWND sheet = wizard.frame;
        EXPECT_EQ(
            (Row{ui.IsEnabled(sheet, ID_WIZBACK), ui.IsEnabled(sheet, ID_WIZNEXT), ui.IsVisible(sheet, ID_WIZFINISH),
                 ui.IsEnabled(sheet, ID_WIZFINISH), ui.IsEnabled(sheet, IDCANCEL)}),
            c.row);
    }
}

TEST(WizardFrames, TheSetUpGivesTheIconsTheHeaderHeightOfTheDividerAndTheButtonsTheMessageFont) {
    Wizard wizard;
    const HWND sheet = wizard.Show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(wizard.ui.Send(sheet, 0, WM_GETICON, ICON_BIG), 0);
    EXPECT_NE(wizard.ui.Send(sheet, 0, WM_GETICON, ICON_SMALL), 0);
    ASSERT_TRUE(wizard.frame.HasCustomHeader());
    const HWND divider = GetDlgItem(sheet, ID_WIZHEADERDIVIDER);
    RECT rect;
    GetWindowRect(divider, &rect);
    // The rectangle is passed as two points, its corners, to turn screen coordinates into those of
    // the sheet's client area.
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
    // The header includes the divider's top row: a divider whose top is at 57 means a height of
    // 58.
    EXPECT_EQ(wizard.frame.HeaderHeight(), rect.top + 1);
    const auto font = wizard.ui.Send(sheet, ID_WIZNEXT, WM_GETFONT);
    EXPECT_NE(font, 0);
    EXPECT_EQ(wizard.ui.Send(sheet, IDCANCEL, WM_GETFONT), font);
    EXPECT_EQ(wizard.ui.Send(wizard.first, 10, WM_GETFONT), font) << "the pages get the font too";
}

TEST(WizardFrames, ANarrowBannerLeavesALeftAreaInTheDialogsColourAndAPageWithoutTitleDrawsNone) {
    // The first page keeps its header title and the second has an empty one, so one wizard serves
    // for both halves of the test.
    Wizard wizard(100, L"");
    ASSERT_NE(wizard.Show(), nullptr);
    auto rendering = wizard.Render();
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(wizard.frame.titleDrawn);
    EXPECT_EQ(wizard.frame.title.left, WIZARDS::WizardSheet::kTitleLeft);
    ASSERT_GT(wizard.frame.left.right, 0) << "a banner narrower than the sheet leaves an area at its left";
    EXPECT_EQ(PixelAt(*rendering, wizard.frame.left.right / 2, wizard.frame.HeaderHeight() / 2),
              GetSysColor(COLOR_BTNFACE));
    // Two pixels in from the right edge of the title area, where the short title does not reach
    // and the banner shows.
    EXPECT_EQ(PixelAt(*rendering, wizard.frame.title.right - 2, wizard.frame.HeaderHeight() / 2), kBannerColour);

    wizard.ui.Click(wizard.frame, ID_WIZNEXT);
    // Painting again runs the hook for the second page; without it, titleDrawn would still hold
    // the first page's value.
    rendering = wizard.Render();
    EXPECT_FALSE(wizard.frame.titleDrawn);
    EXPECT_FALSE(wizard.HasTextIn(*rendering, wizard.frame.title));
}

TEST(WizardFrames, ABannerWiderThanTheSheetLeavesNoLeftAreaAndTheTitleOverTheBanner) {
    Wizard wizard(4000);
    ASSERT_NE(wizard.Show(), nullptr);
    const auto rendering = wizard.Render();
    ASSERT_TRUE(rendering);
    EXPECT_EQ(wizard.frame.left.right, 0);
    EXPECT_EQ(wizard.frame.left.left, 0);
    EXPECT_TRUE(wizard.HasTextIn(*rendering, wizard.frame.title));
    EXPECT_EQ(PixelAt(*rendering, 5, wizard.frame.HeaderHeight() / 2), kBannerColour) << "the banner reaches the left";
}

TEST(WizardFrames, TheWidenedBannerRepeatsItsFirstColumnAcrossItsLeftThird) {
    const HBITMAP source = Picture(40, 10, kBannerColour, RGB(200, 20, 20));
    // The result is half as wide again: 40 columns become 60. The 20 new ones, 0 to 19, repeat the
    // first column, and the source follows from column 20.
    const HBITMAP wide = WIZARDS::WidenBanner(source);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 60);
    EXPECT_EQ(wide->height, 10);
    // Column 20 is the source's own first column and so has the same colour; column 21, checked
    // below, is the first to show the rest of the picture.
    for (const int x : {0, 10, 19, 20}) {
        EXPECT_EQ(PixelAt(*wide, x, 5), RGB(200, 20, 20)) << x;
    }
    EXPECT_EQ(PixelAt(*wide, 21, 5), kBannerColour);
    EXPECT_EQ(PixelAt(*wide, 59, 9), kBannerColour);
    EXPECT_EQ(WIZARDS::WidenBanner(nullptr), nullptr);
    // The widened bitmap is separate from its source, so both are deleted.
    DeleteObject(wide);
    DeleteObject(source);
}

TEST(WizardFrames, EscapeThroughTheFilterCancelsAModalWizard) {
    Wizard wizard;
    // RunModal returns only when the wizard closes, so it is started without waiting and its
    // result is collected at the end.
    auto result = wizard.ui.Start([&] { return wizard.frame.RunModal(); });
    ASSERT_NE(wizard.frame.m_hWnd, nullptr);
    const bool consumed = wizard.ui.OnUi([&] {
        MSG escape{};
        // Addressed to the page and not to the frame, as a key is when the focus lies inside a
        // page.
        escape.hwnd = wizard.frame.GetActivePage();
        escape.message = WM_KEYDOWN;
        escape.wParam = VK_ESCAPE;
        // The filter is called directly and the message is never dispatched, so the cancelling can
        // come from the filter alone.
        return wizard.frame.PreTranslateMessage(&escape);
    });
    EXPECT_TRUE(consumed);
    // Checked before get(), which would block for good if the wizard were still open.
    ASSERT_TRUE(test::IsReady(result));
    EXPECT_EQ(result.get(), 0);
}

TEST(WizardFrames, TheWindowTextsAreReadWholeAndEmptyWhereNothingIsThere) {
    test::UiHarness ui;
    // Long enough to show up a reader that cuts the text at a short fixed buffer.
    const std::wstring long200(200, L'x');
    DialogTemplate popup = PageTemplate();
    popup.style = WS_POPUP | DS_SETFONT;
    const HWND dialog = ui.CreateDialog(popup);
    ASSERT_NE(dialog, nullptr);
    ui.OnUi([&] { SetWindowText(GetDlgItem(dialog, 10), long200); });
    EXPECT_EQ(ui.OnUi([&] { return WIZARDS::GetWindowTextString(GetDlgItem(dialog, 10)); }).size(), 200u);
    EXPECT_EQ(ui.OnUi([&] { return WIZARDS::GetDlgItemTextString(dialog, 10); }), long200);
    EXPECT_EQ(WIZARDS::GetDlgItemTextString(nullptr, 10), L"");
    // Neither 0 nor 99 is the id of a control in the template, so these two cover a lookup that
    // finds nothing in a dialog that exists.
    EXPECT_EQ(ui.OnUi([&] { return WIZARDS::GetDlgItemTextString(dialog, 0); }), L"");
    EXPECT_EQ(ui.OnUi([&] { return WIZARDS::GetDlgItemTextString(dialog, 99); }), L"");
    EXPECT_EQ(WIZARDS::GetWindowTextString(nullptr), L"");
}

// A page whose titles come from the localisation.
class LocalisedPage : public WIZARDS::CMbPropertyPage<0, LocalisedPage> {
public:
    explicit LocalisedPage(CClient* client) : CMbPropertyPage(client, "settings", "audio") {
        SetTemplate(PageTemplate());
    }
};

TEST(WizardFrames, TheLocalisedFrameTakesItsTitlesAndTextsFromTheLanguageAndItsIconsFromAWindow) {
    InitCommonControls();
    test::RecordingClient client;
    // The language has to be in place before the page and the frame are built, since both are
    // given the client in their constructors.
    client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    test::UiHarness ui;
    DialogTemplate popup = PageTemplate();
    popup.style = WS_POPUP | DS_SETFONT;
    const HWND iconWindow = ui.CreateDialog(popup);
    const HICON icon = foundation::LoadIconResource(foundation::kProgramIcon, 32, 32);
    ui.Send(iconWindow, 0, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    {
        // The inner scope ends the page and the frame before the icon is destroyed below.
        LocalisedPage page(&client);
        WIZARDS::CMbPropertySheet frame(&client, nullptr, iconWindow);
        frame.SetTitle(L"Localised");
        const HBITMAP banner = Picture(4000, 58, kBannerColour, kBannerColour);
        frame.SetBanner(banner);
        DeleteObject(banner);
        frame.AddWizardPage(page);
        const HWND sheet = ui.Create([&] { return frame.Create(nullptr); }, true);
        ASSERT_NE(sheet, nullptr);
        // The very same handle is expected: the sheet takes over the icon set on the window it was
        // given and loads none of its own.
        EXPECT_EQ(ui.Send(sheet, 0, WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(icon));
        EXPECT_EQ(ui.Text(sheet, IDCANCEL), L"Cancel");
        EXPECT_EQ(ui.OnUi([&] { return frame.CurrentHeaderTitle(); }), L"Audio");
        // Here the harness is declared before the page and the frame and so outlives them. The
        // sheet has to be destroyed by hand while the objects bound to it still exist.
        ui.OnUi([&] { DestroyWindow(sheet); });
    }
    DestroyIcon(icon);
}

}  // namespace
