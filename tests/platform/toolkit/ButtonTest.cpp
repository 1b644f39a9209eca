/*
 * Builds one dialog with check box, radio, owner-drawn and push buttons and a static, drives it
 * with injected mouse and key input or direct messages, and checks the control states and what the
 * parent was told. Injected input takes effect when the queue is pumped, so each step injects,
 * runs the loop and then looks. The dialog procedure records commands and draw states in a global
 * that the fixture resets before it makes the dialog. A last test checks that no visual theme is
 * reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/controls/Static.h"
#include "platform/toolkit/controls/Themes.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"

namespace {

using namespace plat;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// What the dialog's procedure saw: commands as (identifier, code) and the item states of WM_DRAWITEM.
struct Seen {
    std::vector<std::pair<int, int>> commands;
    std::vector<UINT> drawStates;
};
Seen g_seen;

// A nonzero result tells the dialog that the message was handled; for WM_INITDIALOG it lets the
// dialog set the first focus itself.
INT_PTR Record(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_seen.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return 1;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_seen.drawStates.push_back(item->itemState);
        // The solid black is the mark by which a test recognises the parent's drawing in the
        // rendered dialog.
        FillRect(item->hDC, &item->rcItem, GetStockBrush(BLACK_BRUSH));
        return 1;
    }
    return message == WM_INITDIALOG;
}

DialogItemTemplate Item(const wchar_t* className, WORD id, DWORD style, RECT rect) {
    return {className, id, L"Label", style | kChild, 0, rect};
}

// A dialog of buttons of every kind, driven with the mouse and the keyboard.
class Buttons : public ::testing::Test {
protected:
    // WS_GROUP starts a group that runs up to the next control with that style: 2, 3 and 4 belong
    // together, 5 is alone because 6 starts another. Changing the order of the items or these
    // flags changes what the radio button test means.
    Buttons() {
        g_seen = {};
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.rect = {0, 0, 200, 150};
        dialog.items = {
            Item(WC_BUTTON, 1, BS_AUTOCHECKBOX | WS_TABSTOP, {5, 5, 80, 15}),
            Item(WC_BUTTON, 2, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {5, 20, 80, 30}),
            Item(WC_BUTTON, 3, BS_AUTORADIOBUTTON, {5, 35, 80, 45}),
            Item(WC_BUTTON, 4, BS_AUTORADIOBUTTON, {5, 50, 80, 60}),
            Item(WC_BUTTON, 5, BS_AUTORADIOBUTTON | WS_GROUP, {5, 65, 80, 75}),
            Item(WC_BUTTON, 6, BS_OWNERDRAW | WS_GROUP, {100, 5, 150, 20}),
            Item(WC_BUTTON, 7, BS_PUSHBUTTON, {100, 30, 150, 45}),
            Item(WC_STATIC, 8, SS_NOTIFY, {100, 60, 150, 70}),
        };
        m_dialog = CreateDialogIndirectParam(dialog, nullptr, Record, 0);
    }
    ~Buttons() override { DestroyWindow(m_dialog); }

    HWND Control(int id) const { return GetDlgItem(m_dialog, id); }

    // The loop does without IsDialogMessage, so keys such as the space bar go straight to the
    // focused control.
    void Run() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // In screen coordinates, which is what InjectMouse is given.
    POINT Middle(int id) const {
        RECT rect;
        GetWindowRect(Control(id), &rect);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // Presses the left button on the control, moves to `release` (the control's middle unless given) and lets go.
    void Click(int id, std::optional<POINT> release = std::nullopt) {
        InjectMouse(WM_LBUTTONDOWN, Middle(id));
        // The press is handled before the release is injected, so the button is already down when
        // the pointer moves away or lets go.
        Run();
        InjectMouse(WM_MOUSEMOVE, release.value_or(Middle(id)));
        InjectMouse(WM_LBUTTONUP, release.value_or(Middle(id)));
        Run();
    }

    UINT Check(int id) const { return static_cast<UINT>(SendMessage(Control(id), BM_GETCHECK, 0, 0)); }

    HWND m_dialog;
};

TEST_F(Buttons, AnAutomaticCheckBoxTogglesWithEachClickAndNotifies) {
    Click(1);
    EXPECT_EQ(Check(1), BST_CHECKED);
    EXPECT_EQ(GetFocus(), Control(1));
    Click(1);
    EXPECT_EQ(Check(1), BST_UNCHECKED);
    // The space bar reaches the check box because the clicks gave it the focus. The states go
    // checked, unchecked, checked, with one notification for each of the three.
    InjectKey(VK_SPACE, true);
    InjectKey(VK_SPACE, false);
    Run();
    EXPECT_EQ(Check(1), BST_CHECKED);
    EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>(3, {1, BN_CLICKED})));
}

TEST_F(Buttons, APressReleasedOutsideIsNoClick) {
    InjectMouse(WM_LBUTTONDOWN, Middle(1));
    Run();
    EXPECT_TRUE(SendMessage(Control(1), BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The first press is still held here. Click presses control 1 again and lets go over control
    // 7: the check stays off, the pushed state ends, and neither control sends a command.
    Click(1, POINT{Middle(7).x, Middle(7).y});
    EXPECT_EQ(Check(1), BST_UNCHECKED);
    EXPECT_TRUE(g_seen.commands.empty());
    EXPECT_FALSE(SendMessage(Control(1), BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// Button 2 was created with the group's tab stop and 4 without one, so the style checks at the end
// show that it moved along with the check mark.
TEST_F(Buttons, OneRadioButtonOfAGroupIsChecked) {
    Click(3);
    Click(4);
    EXPECT_EQ(Check(2), BST_UNCHECKED);
    EXPECT_EQ(Check(3), BST_UNCHECKED);
    EXPECT_EQ(Check(4), BST_CHECKED);
    Click(5);
    EXPECT_EQ(Check(4), BST_CHECKED) << "the next group is a group of its own";
    EXPECT_TRUE(GetWindowLongPtr(Control(4), GWL_STYLE) & WS_TABSTOP) << "the checked one takes the tab stop";
    EXPECT_FALSE(GetWindowLongPtr(Control(2), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Buttons, BmClickNotifiesAndCheckRadioButtonSetsTheStates) {
    SendMessage(Control(7), BM_CLICK, 0, 0);
    EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>{{7, BN_CLICKED}}));
    // The arguments are the first and last button of the range, then the one to check.
    CheckRadioButton(m_dialog, 2, 4, 3);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 3), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 2), BST_UNCHECKED);
    CheckDlgButton(m_dialog, 1, BST_INDETERMINATE);
    EXPECT_EQ(Check(1), BST_CHECKED) << "a two-state check box has no third state";
}

// The owner-drawn button 6 answers like a plain push button.
TEST_F(Buttons, TheDialogCodeFollowsTheKind) {
    const std::vector<std::pair<int, LRESULT>> codes = {{1, DLGC_BUTTON},
                                                        {2, DLGC_BUTTON | DLGC_RADIOBUTTON},
                                                        {7, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
                                                        {6, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
                                                        {8, DLGC_STATIC}};
    for (const auto& [id, code] : codes) {
        EXPECT_EQ(SendMessage(Control(id), WM_GETDLGCODE, 0, 0), code) << id;
    }
    // BM_SETSTYLE changes the kind of a live button, and the dialog code must follow the new
    // style, not the one it was created with.
    SendMessage(Control(7), BM_SETSTYLE, BS_DEFPUSHBUTTON, 0);
    EXPECT_EQ(SendMessage(Control(7), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(Buttons, AnOwnerDrawnButtonIsDrawnByItsParentWithItsState) {
    // Rendering makes the owner-drawn button ask its parent to draw, which fills drawStates. The
    // bitmap belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<BitmapObject> before(RenderWindow(m_dialog));
    ASSERT_FALSE(g_seen.drawStates.empty());
    EXPECT_EQ(g_seen.drawStates.back() & ODS_SELECTED, 0u);
    RECT rect;
    GetWindowRect(Control(6), &rect);
    // The pixel is two in from the button's top left corner, at row times width plus column.
    // Screen coordinates serve as bitmap coordinates because the dialog's template puts it at 0,
    // 0.
    EXPECT_EQ(before->pixels[static_cast<std::size_t>(rect.top + 2) * before->width + rect.left + 2], 0xFF000000u)
        << "the parent's drawing is what shows";
    InjectMouse(WM_LBUTTONDOWN, Middle(6));
    Run();
    EXPECT_TRUE(g_seen.drawStates.back() & ODS_SELECTED);
    EXPECT_TRUE(g_seen.drawStates.back() & ODS_FOCUS);
    // The type bits hold one kind at a time. If taking the focus wrote BS_DEFPUSHBUTTON there, as
    // it may for a push button, the button would stop being owner-drawn.
    EXPECT_EQ(GetWindowLongPtr(Control(6), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << "the focus made it the default";
    InjectMouse(WM_LBUTTONUP, Middle(6));
    Run();
    EXPECT_EQ(g_seen.commands.back(), (std::pair<int, int>{6, BN_CLICKED}));
}

// Control 8 has SS_NOTIFY, without which a static does not report clicks.
TEST_F(Buttons, ANotifyingStaticReportsClicks) {
    Click(8);
    EXPECT_EQ(g_seen.commands, (std::vector<std::pair<int, int>>{{8, STN_CLICKED}}));
}

}  // namespace

namespace {

// A null theme handle is the usual sign for a control to draw itself in the classic way.
TEST(Themes, NoneIsEverOpenSoTheClassicPathsDraw) {
    EXPECT_EQ(plat::OpenThemeData(nullptr, L"BUTTON"), nullptr);
    EXPECT_FALSE(plat::IsThemeActive());
    EXPECT_FALSE(plat::IsAppThemed());
}

}  // namespace
