/*
 * Tests a dialog class built on CDialogImpl, both modal and modeless, through the messages it
 * handles. A modal run has to be steered from inside its own loop: the dialog's init handler posts
 * a message to itself, and that message runs a script of steps the test stored beforehand. The
 * handlers copy what they saw into public members, which the test reads after the dialog has gone.
 * A last test has the template name a window class made through CWindowImpl and checks that the
 * dialog still reaches its own object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/toolkit/wrappers/CButton.h"
#include "platform/toolkit/wrappers/CEdit.h"
#include "platform/ui/MessageQueue.h"
#include "tests/platform/toolkit/TestControls.h"

namespace {

using namespace plat;

constexpr int kName = 10;
constexpr int kRemember = 11;
// Private messages start at WM_USER, where the dialog manager has a few of its own such as
// DM_GETDEFID; these offsets keep clear of them.
constexpr UINT kAsk = WM_USER + 5;
constexpr UINT kRun = WM_USER + 6;

// A sign-in-like dialog of a template: a name, a check box, OK and Cancel.
DialogTemplate NameTemplate() {
    // Rectangles in this JSON are x, y, width and height, unlike the corner form of
    // DialogItemTemplate. Ids 1 and 2 are IDOK and IDCANCEL, and 10 and 11 must match kName and
    // kRemember. The text has to parse, since the result is dereferenced directly.
    return *ParseDialogTemplate(R"({
        "style": "WS_POPUP | WS_CAPTION | DS_SETFONT", "rect": [0, 0, 160, 70], "caption": "Name",
        "font": {"size": 9, "face": "DejaVu Sans"},
        "controls": [
            {"class": "EDIT", "id": 10, "text": "", "style": "WS_VISIBLE | WS_TABSTOP", "rect": [5, 5, 150, 12]},
            {"class": "BUTTON", "id": 11, "text": "Remember", "style": "WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX",
             "rect": [5, 22, 150, 12]},
            {"class": "BUTTON", "id": 1, "text": "OK", "style": "WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON",
             "rect": [50, 50, 50, 14]},
            {"class": "BUTTON", "id": 2, "text": "Cancel", "style": "WS_VISIBLE | WS_TABSTOP", "rect": [105, 50, 50, 14]}
        ]})");
}

// One object can run several dialogs in turn. Its script and recorded results stay between runs,
// so finalMessages counts over the object's whole life.
class NameDialog : public CDialogImpl<NameDialog> {
public:
    NameDialog() { test::RegisterTestControls(); }

    static constexpr WORD IDD = 59999;  // no such resource

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<NameDialog>;
        // The map is built once and shared by all instances; it holds member pointers, and Process
        // gets the object to call them on.
        static const Map map = {
            Map::OnMessage(WM_INITDIALOG, &NameDialog::OnInitDialog),
            Map::OnMessage(kAsk, &NameDialog::OnAsk),
            Map::OnMessage(kRun, &NameDialog::OnRun),
            Map::OnCommand(IDOK, &NameDialog::OnOk),
            Map::OnCommand(IDCANCEL, &NameDialog::OnCancel),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    void OnFinalMessage(HWND) override { ++finalMessages; }

    // What the dialog does once it runs, as the first message of its loop.
    std::vector<std::function<void(NameDialog&)>> script;
    // Filled by OnOk, so after a cancelled run it keeps its earlier value.
    std::wstring name;
    bool remembered = false;
    int finalMessages = 0;
    // The value passed at creation, as WM_INITDIALOG delivered it.
    LPARAM init = 0;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, bool&) {
        init = lParam;
        CEdit(GetDlgItem(kName)).SetWindowText(L"alice");
        // Posted and not sent: the script then runs from the message loop, after creation is
        // finished. A step that ended the dialog here would act on one still being set up.
        PostMessage(kRun);
        return 1;  // the first tab stop takes the focus
    }
    // Doubling gives an answer that differs from zero and from the input, so 21 must come back as
    // 42.
    LRESULT OnAsk(UINT, WPARAM wParam, LPARAM, bool&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnRun(UINT, WPARAM, LPARAM, bool&) {
        for (const auto& step : script) {
            step(*this);
        }
        return 0;
    }
    LRESULT OnOk(WORD, WORD, HWND, bool&) {
        // The controls are gone once the modal call returns, so their values are copied out before
        // the dialog is ended.
        name = GetDlgItemText(kName);
        remembered = CButton(GetDlgItem(kRemember)).GetCheck() == BST_CHECKED;
        EndDialog(IDOK);
        return 0;
    }
    LRESULT OnCancel(WORD, WORD, HWND, bool&) {
        EndDialog(IDCANCEL);
        return 0;
    }
};

// The script ticks the box, asks for an answer and clicks OK. The click reaches OnOk as a
// WM_COMMAND, and EndDialog's code becomes the return value. The 7 travels as the creation
// parameter into init.
TEST(DialogImpl, AModalDialogOfATemplateRunsUntilItEndsAndReturnsItsCode) {
    NameDialog dialog;
    dialog.script = {
        [](NameDialog& d) { CButton(d.GetDlgItem(kRemember)).Click(); },
        [](NameDialog& d) { EXPECT_EQ(d.SendMessage(kAsk, 21), 42); },  // an answer through DWLP_MSGRESULT
        [](NameDialog& d) { CButton(d.GetDlgItem(IDOK)).Click(); },
    };
    EXPECT_EQ(dialog.DoModalIndirect(NameTemplate(), nullptr, 7), IDOK);
    EXPECT_EQ(dialog.init, 7);
    EXPECT_EQ(dialog.name, L"alice");
    EXPECT_TRUE(dialog.remembered);
    EXPECT_EQ(dialog.finalMessages, 1);
    // The object has let go of its window, so it could make another one.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The map has no entry for WM_CLOSE; the default handling turns it into an IDCANCEL command, which
// OnCancel answers.
TEST(DialogImpl, ClosingAModalDialogCancelsIt) {
    NameDialog dialog;
    dialog.script = {[](NameDialog& d) { d.SendMessage(WM_CLOSE); }};
    EXPECT_EQ(dialog.DoModalIndirect(NameTemplate(), nullptr), IDCANCEL);
}

TEST(DialogImpl, AMissingTemplateMakesNoDialog) {
    NameDialog dialog;
    // DoModal looks for the resource named by IDD, which does not exist, and reports the failure
    // as -1. No loop runs, so an empty script is enough.
    EXPECT_EQ(dialog.DoModal(nullptr), -1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The object stays usable: its next dialog is made.
    dialog.script = {[](NameDialog& d) { d.EndDialog(5); }};
    EXPECT_EQ(dialog.DoModalIndirect(NameTemplate(), nullptr), 5);
}

// WM_INITDIALOG is sent during creation, so the name is already filled in when CreateIndirect
// returns, with no message loop. The raw handle is kept to show afterwards that the window itself
// is gone.
TEST(DialogImpl, AModelessDialogLivesUntilDestroyed) {
    NameDialog dialog;
    const HWND hwnd = dialog.CreateIndirect(NameTemplate(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(dialog.GetDlgItemText(kName), L"alice");
    EXPECT_EQ(SendMessage(hwnd, kAsk, 4, 0), 8);
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.finalMessages, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

// A control class of our own, made through CWindowImpl, which a dialog's template may name.
class MapControl : public CWindowImpl<MapControl> {
public:
    // The function-local static gives one class record for all instances; its name is what a
    // template uses.
    static CWndClassInfo& GetWndClassInfo() {
        static CWndClassInfo info = [] {
            CWndClassInfo made;
            made.name = L"TestMapControl";
            return made;
        }();
        return info;
    }
    // False marks a message as not handled, which leaves it to the default procedure.
    bool ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override { return false; }
};

// The first Create registers the window class, so the template can name it afterwards. The dialog
// then creates a control of that class while the dialog itself is being made. The checks show that
// the object still holds the dialog's handle, got the parameter 3 and answers 4 with 8.
TEST(DialogImpl, AControlOfAClassOfOursInTheTemplateLeavesTheDialogItsObject) {
    MapControl registering;
    ASSERT_NE(registering.Create(nullptr, {0, 0, 10, 10}, nullptr, WS_POPUP), nullptr);
    DialogTemplate dialog = NameTemplate();
    dialog.style &= ~DS_SETFONT;  // the dialog's procedure then hears nothing before its controls are made
    dialog.items.push_back({L"TestMapControl", 20, L"", WS_VISIBLE, 0, {5, 36, 40, 46}});
    NameDialog named;
    const HWND hwnd = named.CreateIndirect(dialog, nullptr, 3);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(named.m_hWnd, hwnd);
    EXPECT_EQ(named.init, 3);
    EXPECT_EQ(SendMessage(hwnd, kAsk, 4, 0), 8);
    EXPECT_NE(GetDlgItem(hwnd, 20), nullptr);
    named.DestroyWindow();
    registering.DestroyWindow();
}

}  // namespace
