/*
 * Renders a settings dialog of static controls and buttons and compares it with a stored reference
 * image. The template fixes layout, texts and styles; the icon and the checked states are set by
 * messages and calls after creation, because the template does not carry them. The ids used there
 * must match the template's. A change to either part changes the picture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Static.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ReferenceImage.h"

namespace {

using namespace plat;

constexpr DWORD kDialogRenderingChild = WS_CHILD | WS_VISIBLE;

// True for WM_INITDIALOG leaves the first focus to the dialog manager; zero elsewhere asks for
// default handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// A dialog of the kinds of static and button the program's dialogs are made of.
DialogTemplate SettingsDialog() {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
    dialog.rect = {0, 0, 200, 130};
    dialog.caption = L"Settings";
    dialog.font = DialogFontTemplate{8, 400, false, L"MS Shell Dlg"};
    // Corners are in dialog units. WS_GROUP on 13 and again on 15 encloses the two radio buttons
    // in one group. The group box 12 spans 7 to 110 across and so surrounds both. Text 11 is 158
    // units wide and 20 high, which leaves room for its second line.
    dialog.items = {
        {WC_STATIC, 10, L"", kDialogRenderingChild | SS_ICON, 0, {7, 7, 27, 27}},
        {WC_STATIC,
         11,
         L"Choose how the &microphone is opened; the longer text wraps onto a second line.",
         kDialogRenderingChild | SS_LEFT,
         0,
         {35, 7, 193, 27}},
        {WC_BUTTON, 12, L"Opening", kDialogRenderingChild | BS_GROUPBOX, 0, {7, 32, 110, 82}},
        {WC_BUTTON,
         13,
         L"&Hold to talk",
         kDialogRenderingChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
         0,
         {14, 44, 104, 54}},
        {WC_BUTTON, 14, L"&Toggle", kDialogRenderingChild | BS_AUTORADIOBUTTON, 0, {14, 58, 104, 68}},
        {WC_BUTTON,
         15,
         L"&Beep when opened",
         kDialogRenderingChild | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP,
         0,
         {117, 44, 193, 54}},
        {WC_BUTTON, 16, L"Unavailable", kDialogRenderingChild | BS_AUTOCHECKBOX | WS_DISABLED, 0, {117, 58, 193, 68}},
        {WC_STATIC, 17, L"", kDialogRenderingChild | SS_ETCHEDHORZ, 0, {7, 90, 193, 91}},
        {WC_BUTTON, IDOK, L"OK", kDialogRenderingChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {89, 106, 139, 120}},
        {WC_BUTTON, IDCANCEL, L"Cancel", kDialogRenderingChild | BS_PUSHBUTTON | WS_TABSTOP, 0, {143, 106, 193, 120}},
    };
    return dialog;
}

TEST(DialogRendering, ADialogFromATemplateRendersAsItsReference) {
    const HWND dialog = CreateDialogIndirectParam(SettingsDialog(), nullptr, Quiet, 0);
    ASSERT_NE(dialog, nullptr);
    // The icon control was made with empty text, so it has nothing to show until it gets an icon
    // here.
    SendDlgItemMessage(dialog, 10, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(IDI_INFORMATION)), 0);
    // Checks 13 and clears the rest of the range 13 to 14, so exactly one of the two is drawn as
    // chosen.
    CheckRadioButton(dialog, 13, 14, 13);
    CheckDlgButton(dialog, 15, BST_CHECKED);
    // The rendering is handed over as a raw pointer, and the unique_ptr takes charge of deleting
    // it.
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(dialog));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_REFERENCES "/settings-dialog.png"));
    DestroyWindow(dialog);
}

}  // namespace
