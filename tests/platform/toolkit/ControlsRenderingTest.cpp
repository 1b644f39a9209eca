/*
 * Renders a dialog of text and common controls, and the balloon of a number box, and compares the
 * pictures with stored reference images. Both tests build the same dialog from an in-memory
 * template; the first fills it by messages before rendering, the second makes one edit box show a
 * balloon and renders that window instead. Control ids 10 to 17 link the template to the messages,
 * so the two must change together. A change to the layout, the texts or the states set here
 * changes the first picture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ReferenceImage.h"

namespace {

using namespace plat;

constexpr DWORD kControlsRenderingChild = WS_CHILD | WS_VISIBLE;

// True for WM_INITDIALOG lets the dialog manager place the first focus; zero for the rest leaves
// messages to the default handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The text and common controls of the option pages: a tab control, an edit box with its selection, a number box
// with its up-down, a cue banner, a drop-down list and a trackbar; a status bar at the bottom.
DialogTemplate OptionsDialog() {
    // Rectangles are in dialog units, given as left, top, right and bottom, so they scale with the
    // font named here.
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    dialog.rect = {0, 0, 200, 150};
    dialog.caption = L"Options";
    dialog.font = DialogFontTemplate{8, 400, false, L"MS Shell Dlg"};
    // The order matters: UDS_AUTOBUDDY attaches the up-down to the control just before it, so it
    // must follow edit box 12. The up-down and the status bar have empty rectangles because they
    // place themselves, against the buddy and along the bottom edge. ES_NOHIDESEL keeps the
    // selection in edit box 11 visible without the focus.
    dialog.items = {
        {WC_TABCONTROL, 10, L"", kControlsRenderingChild, 0, {4, 4, 196, 32}},
        {WC_EDIT,
         11,
         L"Selected text",
         kControlsRenderingChild | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL,
         WS_EX_CLIENTEDGE,
         {12, 38, 120, 50}},
        {WC_EDIT,
         12,
         L"1500",
         kControlsRenderingChild | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
         WS_EX_CLIENTEDGE,
         {12, 56, 60, 68}},
        {UPDOWN_CLASS,
         13,
         L"",
         kControlsRenderingChild | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
         0,
         {0, 0, 0, 0}},
        {WC_EDIT, 14, L"", kControlsRenderingChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {70, 56, 150, 68}},
        {WC_COMBOBOX, 15, L"", kControlsRenderingChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, {12, 74, 120, 130}},
        {TRACKBAR_CLASS, 16, L"", kControlsRenderingChild | WS_TABSTOP | TBS_AUTOTICKS, 0, {12, 92, 150, 112}},
        {STATUSCLASSNAME, 17, L"", kControlsRenderingChild, 0, {0, 0, 0, 0}},
    };
    return dialog;
}

// Each test on its own registers the common controls the dialog holds.
HWND CreateOptionsDialog() {
    InitCommonControls();
    return CreateDialogIndirectParam(OptionsDialog(), nullptr, Quiet, 0);
}

TEST(ControlsRendering, TheTextAndCommonControlsRenderAsTheirReference) {
    const HWND dialog = CreateOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    // Each text is a copy in a std::wstring because pszText needs a writable pointer.
    for (std::wstring text : {L"Audio", L"Connection"}) {
        TCITEM tab;
        tab.mask = TCIF_TEXT;
        tab.pszText = text.data();
        // Index 9 is beyond the tabs present either time, so each tab goes to the end and
        // Connection follows Audio.
        SendDlgItemMessage(dialog, 10, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    // Characters 0 to 8, the end excluded, are the word "Selected".
    SendDlgItemMessage(dialog, 11, EM_SETSEL, 0, 8);
    // A wParam of 1 asks for the cue to stay even while the box has the focus.
    SendDlgItemMessage(dialog, 14, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(L"Port"));
    SendDlgItemMessage(dialog, 15, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Default device"));
    SendDlgItemMessage(dialog, 15, CB_SETCURSEL, 0, 0);
    // With TBS_AUTOTICKS the frequency sets the spacing: a tick every 10 positions.
    SendDlgItemMessage(dialog, 16, TBM_SETTICFREQ, 10, 0);
    SendDlgItemMessage(dialog, 16, TBM_SETPOS, 1, 30);
    const int parts[] = {120, -1};
    SendDlgItemMessage(dialog, 17, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendDlgItemMessage(dialog, 17, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Online"));
    SendDlgItemMessage(dialog, 17, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"Good connection"));
    // Focus is taken away before rendering, so the picture does not depend on which control had
    // it.
    SetFocus(nullptr);
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(dialog));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_REFERENCES "/options-controls.png"));
    DestroyWindow(dialog);
}

TEST(ControlsRendering, ANumberBoxBalloonRendersAsItsReference) {
    const HWND dialog = CreateOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    EDITBALLOONTIP tip;
    tip.pszTitle = L"Unacceptable Character";
    tip.pszText = L"You can only type a number here.";
    tip.ttiIcon = TTI_ERROR;
    SendDlgItemMessage(dialog, 12, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
    HWND balloon = nullptr;
    // The balloon is a top-level window and not a child of the dialog, so the search walks the
    // dialog's top-level siblings from the first one. It stops at the first window of the tooltip
    // class.
    for (HWND hwnd = GetWindow(dialog, GW_HWNDFIRST); hwnd && !balloon; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        std::wstring name;
        GetClassName(hwnd, &name);
        balloon = name == TOOLTIPS_CLASS ? hwnd : nullptr;
    }
    ASSERT_NE(balloon, nullptr);
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(balloon));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_REFERENCES "/number-balloon.png"));
    DestroyWindow(dialog);
}

}  // namespace
