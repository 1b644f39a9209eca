/*
 * Checks a copied dialog template and the small icon dialog made from it: its icons, position,
 * focus, painted strip icon, link handling and keyboard filter. A probe subclass switches the
 * strip and the paint hook on or off for each instance. A test makes a probe with Make, opens its
 * window with Open, and then looks at the result inside the harness's OnUi. The painted icon is
 * judged by counting pixels in a rendering of the whole window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CCustomization.h"
#include "platform/gdi/Colour.h"
#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;

constexpr int kCodeBox = 1477;
// Used both to place the icon and to find it again in the rendering, so the two cannot drift
// apart.
constexpr POINT kIconAt{6, 4};

TEST(DlgTemplate, ATemplateThatNamesAFontCarriesTheMessageFontAndEverythingElseAsItStands) {
    const CDlgTemplate<467> copy;
    const auto original = LoadDialogTemplate(467);
    ASSERT_TRUE(copy.IsValid());
    // Stops the test here if the template or its font is missing, as the lines below dereference
    // both.
    ASSERT_TRUE(original && original->font);
    EXPECT_EQ(original->font->face, L"MS Shell Dlg");
    ASSERT_TRUE(copy.Get().font);
    EXPECT_EQ(copy.Get().font->face, MessageFont().lfFaceName);
    // 12 pixels × 72 points per inch / 96 pixels per inch = 9 points.
    EXPECT_EQ(copy.Get().font->pointSize, 9);  // 12 pixels at 96 DPI
    EXPECT_EQ(copy.Get().font->weight, FW_NORMAL);
    EXPECT_FALSE(copy.Get().font->italic);
    // Compared with a freshly loaded original rather than with fixed values, so the test holds the
    // copy to changing nothing but the font.
    EXPECT_EQ(copy.Get().items.size(), original->items.size());
    EXPECT_EQ(copy.Get().caption, original->caption);
    EXPECT_EQ(copy.Get().style, original->style);
    EXPECT_FALSE(CDlgTemplate<59999>().IsValid());
}

// A small dialog whose set-up loads the large status strip (or not) and whose paint hook paints all (or not).
class ProbeDialog : public CSmallIconDlg<467> {
public:
    ProbeDialog(HWND iconSource, bool loadStrip, bool paintsAll)
        : CSmallIconDlg<467>(13, nullptr, iconSource), m_loadStrip(loadStrip), m_paintsAll(paintsAll) {}

    using CSmallIconDlgBase::BoldFont;
    using CSmallIconDlgBase::Caption;

protected:
    // The window returned here is the one that gets the focus when the dialog opens; the centring
    // test checks that it is the code box.
    HWND OnInitDialog() override {
        if (m_loadStrip) {
            // The strip is loaded for the dialog face colour, the same colour that IconPixels
            // takes as background.
            IconStrip().SetBitmap(CCustomization().LoadBuddyLargeImage(GetSysColor(COLOR_BTNFACE)));
            SetIconPosition(kIconAt.x, kIconAt.y);
        }
        return GetDlgItem(kCodeBox);
    }
    // True means that the hook has painted everything, and the base then leaves the icon out.
    bool OnPaintDialog(HDC) override { return m_paintsAll; }

private:
    bool m_loadStrip;
    bool m_paintsAll;
};

class SmallIconDlg : public ::testing::Test {
protected:
    // A visible popup at (100, 100), 400 × 300, with both icons set.
    HWND MakeOwner() {
        DialogTemplate owner;
        owner.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
        owner.rect = {0, 0, 200, 150};
        const HWND hwnd = m_ui.CreateDialog(owner);
        m_ui.OnUi([&] {
            // The template's size is in dialog units, so the window is put on known pixels here:
            // its centre is (100 + 400 / 2, 100 + 300 / 2) = (300, 250).
            SetWindowPos(hwnd, nullptr, 100, 100, 400, 300, SWP_NOZORDER);
            SendMessage(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon(32)));
            SendMessage(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icon(16)));
        });
        return hwnd;
    }
    // Makes an opaque square icon and leaves its handle with m_icons, which destroys it at the
    // end. Callers must not destroy it themselves.
    HICON Icon(int size) {
        m_icons.made.push_back(
            CreateIconFromPixels({size, size, std::vector<std::uint32_t>(size * size, 0xFF00FF00)}));
        return m_icons.made.back();
    }
    HWND Open(ProbeDialog& dialog, HWND owner) { return m_ui.Create([&] { return dialog.Create(owner); }, true); }
    static LPARAM IconOf(HWND hwnd, WPARAM kind) { return SendMessage(hwnd, WM_GETICON, kind, 0); }

    // Pixels of the icon's square that differ from the dialog face, the controls hidden.
    int IconPixels(HWND dialog) {
        return m_ui.OnUi([&] {
            // A control lying over the icon's square would be counted as icon pixels.
            for (const int id : {1, 2, 1476, kCodeBox, 1478, 1479}) {
                ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
            }
            ShowWindow(dialog, SW_SHOW);
            const std::unique_ptr<BitmapObject> image(RenderWindow(dialog));
            const COLORREF face = GetSysColor(COLOR_BTNFACE);
            // A COLORREF keeps red in its lowest byte, the rendering keeps blue there, so the
            // channels are put together anew: RGB(1, 2, 3) is 0x00030201 as a COLORREF and
            // 0xFF010203 here.
            const std::uint32_t faceArgb = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
            // The rendering holds the frame: the client area starts at its origin's offset.
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            RECT window;
            GetWindowRect(dialog, &window);
            // With the window at (100, 100) and the client origin at (108, 131) on the screen, the
            // square starts at (8 + 6, 31 + 4) = (14, 35) in the rendering.
            const int left = origin.x - window.left + kIconAt.x;
            const int top = origin.y - window.top + kIconAt.y;
            int differing = 0;
            for (int y = top; y < top + 32; ++y) {
                for (int x = left; x < left + 32; ++x) {
                    // Alpha is forced to opaque on the rendered pixel, so that only the colour
                    // decides. The sum can reach 32 × 32 = 1024.
                    differing += (image->PixelData()[y * image->width + x] | 0xFF000000u) != faceArgb;
                }
            }
            return differing;
        });
    }

    // The reference stays valid while more dialogs are made, because a list does not move its
    // elements when it grows. A vector could.
    ProbeDialog& Make(HWND iconSource, bool loadStrip, bool paintsAll) {
        return m_dialogs.emplace_back(iconSource, loadStrip, paintsAll);
    }

    // Frees the icons from a member's destructor. The fixture's own destructor body would run too
    // early, before the members holding the windows are destroyed.
    struct Icons {
        ~Icons() {
            for (const HICON icon : made) {
                DestroyIcon(icon);
            }
        }
        std::vector<HICON> made;
    };

    Icons m_icons;  // outlive the windows that show them
    std::list<ProbeDialog> m_dialogs;
    test::UiHarness m_ui;  // after the dialogs, so that their windows go first
};

TEST_F(SmallIconDlg, TheIconsComeFromTheIconSourceElseTheOwnerAndWithoutEitherThereAreNone) {
    const HWND owner = MakeOwner();
    ProbeDialog& fromOwner = Make(nullptr, false, false);
    // Here the owner window is passed as the icon source, and the dialog is then opened without an
    // owner, so its icons can come only from the source.
    ProbeDialog& fromSource = Make(owner, false, false);
    ProbeDialog& alone = Make(nullptr, false, false);
    const HWND first = Open(fromOwner, owner);
    const HWND second = Open(fromSource, nullptr);
    const HWND third = Open(alone, nullptr);
    m_ui.OnUi([&] {
        for (const HWND withIcons : {first, second}) {
            EXPECT_EQ(IconOf(withIcons, ICON_BIG), IconOf(owner, ICON_BIG));
            EXPECT_EQ(IconOf(withIcons, ICON_SMALL), IconOf(owner, ICON_SMALL));
        }
        EXPECT_EQ(IconOf(third, ICON_BIG), 0);
        EXPECT_EQ(IconOf(third, ICON_SMALL), 0);
    });
}

TEST_F(SmallIconDlg, ItIsCentredOnItsOwnerWithABoldFontItsCaptionAndTheFocusItsSetUpChose) {
    const HWND owner = MakeOwner();
    ProbeDialog& dialog = Make(nullptr, false, false);
    const HWND hwnd = Open(dialog, owner);
    m_ui.OnUi([&] {
        RECT window;
        GetWindowRect(hwnd, &window);
        // One pixel of tolerance covers the halving of an odd width or height.
        EXPECT_NEAR((window.left + window.right) / 2, 300, 1);
        EXPECT_NEAR((window.top + window.bottom) / 2, 250, 1);
        EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, kCodeBox));
        LOGFONT bold;
        ASSERT_TRUE(GetFontInfo(dialog.BoldFont(), &bold));
        EXPECT_EQ(bold.lfWeight, FW_BOLD);
        EXPECT_EQ(dialog.Caption(), L"Authenticate your account");
    });
}

TEST_F(SmallIconDlg, WithoutAnOwnerItIsCentredInTheWorkArea) {
    ProbeDialog& dialog = Make(nullptr, false, false);
    const HWND hwnd = Open(dialog, nullptr);
    m_ui.OnUi([&] {
        RECT window;
        GetWindowRect(hwnd, &window);
        const RECT work = WorkArea();
        // Centred means equal margins on both sides. With an odd remainder they differ by one: 301
        // pixels in 800 leave 499, split into 249 and 250.
        EXPECT_NEAR(window.left - work.left, work.right - window.right, 1);
        EXPECT_NEAR(window.top - work.top, work.bottom - window.bottom, 1);
    });
}

TEST_F(SmallIconDlg, TheIconIsDrawnOnlyWithAStripAndAPaintHookThatLeavesItToTheBase) {
    struct Case {
        bool loadStrip;
        bool paintsAll;
        bool iconShown;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "strip " << c.loadStrip << ", paints all " << c.paintsAll);
        ProbeDialog& dialog = Make(nullptr, c.loadStrip, c.paintsAll);
        const HWND hwnd = Open(dialog, nullptr);
        // A threshold of 100 out of 1024 pixels tells an icon from bare background without fixing
        // the icon's exact shape.
        EXPECT_EQ(IconPixels(hwnd) > 100, c.iconShown);
        // Only the window goes here. The dialog object stays in the list until the fixture is
        // destroyed.
        m_ui.OnUi([&] { dialog.DestroyWindow(); });
    }
}

TEST_F(SmallIconDlg, ALinkIsOpenedThroughTheOpenerAndANullTargetDoesNothing) {
    ScopedProcessRecorder opener;
    ProbeDialog& dialog = Make(nullptr, false, false);
    const HWND hwnd = Open(dialog, nullptr);
    m_ui.Send(hwnd, 0, UM_LINK_ACTIVATED, 0, 0);
    EXPECT_TRUE(opener.Started().empty());
    // The message carries only a pointer, so the text must outlive its handling; static storage
    // sees to that.
    static const wchar_t kTarget[] = L"https://example.org/help";
    m_ui.Send(hwnd, 0, UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kTarget), 0);
    ASSERT_EQ(opener.Started().size(), 1u);
    // The target is the last argument of the recorded start, as narrow text although the message
    // carried wide text.
    EXPECT_EQ(opener.Started()[0].back(), "https://example.org/help");
}

TEST_F(SmallIconDlg, AsAMessageFilterItGivesAModelessInstanceTheDialogKeys) {
    ProbeDialog& dialog = Make(nullptr, false, false);
    const HWND hwnd = Open(dialog, nullptr);
    m_ui.OnUi([&] {
        MSG tab;
        tab.hwnd = GetDlgItem(hwnd, kCodeBox);
        tab.message = WM_KEYDOWN;
        tab.wParam = VK_TAB;
        EXPECT_TRUE(dialog.PreTranslateMessage(&tab));
        dialog.DestroyWindow();
        // The same message is refused once the window is gone. A filter that still claimed it
        // would keep it from its normal handling.
        EXPECT_FALSE(dialog.PreTranslateMessage(&tab));
    });
}

}  // namespace
