/*
 * Checks message boxes at three levels: the answer with no user or with a scripted responder, the
 * dialog template built from the type flags, and the real modal dialog worked by keys. In the
 * last, the owner's window procedure presses one queued key each time the box's loop reports
 * idleness, so the box gets its answer while MessageBox is still blocking the test.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Presenter.h"
#include "tests/platform/toolkit/TestControls.h"

namespace {

using namespace plat;

// With no responder and no presenter the call returns at once. The 0 is no button's id, so a
// caller can tell it from an answer.
TEST(MessageBox, WithNobodyToAskTheBoxCannotBeShown) {
    EXPECT_EQ(MessageBox(nullptr, L"Delete?", L"Confirm", MB_YESNO), 0);
}

TEST(MessageBox, AResponderAnswersAndSeesWhatWasAsked) {
    // While this object lives, boxes are answered with IDNO and recorded, with no window needed.
    ScopedMessageBoxResponder responder(IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"Delete?", L"Confirm", MB_YESNO | MB_ICONWARNING), IDNO);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, L"Delete?");
    EXPECT_EQ(responder.Asked()[0].caption, L"Confirm");
    EXPECT_EQ(responder.Asked()[0].type, MB_YESNO | MB_ICONWARNING);
}

TEST(MessageBox, TheDialogHoldsTheIconTheTextAndTheButtonsOfItsType) {
    struct Case {
        UINT type;
        std::vector<WORD> buttons;
        WORD defaultButton;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
    };
    for (const Case& c : cases) {
        const DialogTemplate dialog = MessageBoxTemplate(L"Delete the history?", L"Confirm", c.type);
        EXPECT_EQ(dialog.caption, L"Confirm");
        std::vector<WORD> buttons;
        WORD defaultButton = 0;
        bool icon = false;
        for (const auto& item : dialog.items) {
            // Buttons are told by their class and the icon by its style; whatever is left must be
            // the message text. The buttons are gathered in template order, so the comparison
            // below checks their order too.
            if (item.className == L"BUTTON") {
                buttons.push_back(item.id);
                EXPECT_LE(item.rect.right, dialog.rect.right);
                // A button's kind is one value within BS_TYPEMASK and not a flag of its own, so
                // the other style bits are masked off first.
                if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    defaultButton = item.id;
                }
            } else if (item.style & SS_ICON) {
                icon = true;
            } else {
                EXPECT_EQ(item.text, L"Delete the history?");
            }
        }
        EXPECT_EQ(buttons, c.buttons) << c.type;
        EXPECT_EQ(defaultButton, c.defaultButton) << c.type;
        EXPECT_EQ(icon, (c.type & MB_ICONMASK) != 0) << c.type;
    }
}

// The keys the owner presses, one at each idle moment of the box's loop.
std::deque<UINT> g_keys;

// Each key is dropped once pressed, so {VK_ESCAPE, VK_RETURN} spans two idle moments: Escape
// leaves the box open, then Return takes its default button.
LRESULT PressKeysWhenIdle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && !g_keys.empty()) {
        InjectKey(g_keys.front(), true);
        InjectKey(g_keys.front(), false);
        g_keys.pop_front();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(MessageBox, WithAPresenterTheBoxIsAModalDialogAnsweredByTheUser) {
    RegisterSystemClasses();
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = PressKeysWhenIdle;
    windowClass.lpszClassName = L"MessageBoxOwner";
    RegisterClass(&windowClass);
    HWND owner = CreateWindowEx(0, L"MessageBoxOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    SetPresenterAttached(true);
    struct Case {
        UINT type;
        std::deque<UINT> keys;
        int answer;
    };
    const Case cases[] = {
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},  // Escape does nothing without a Cancel button
        {MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNOCANCEL, {'N'}, IDNO},  // a button's mnemonic
    };
    for (const Case& c : cases) {
        g_keys = c.keys;
        EXPECT_EQ(MessageBox(owner, L"Delete?", L"Confirm", c.type), c.answer) << c.type;
        // The owner is disabled while the box runs and must be usable again after each one.
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // The setting outlasts this test, and other tests expect a box that nobody can answer to
    // return 0.
    SetPresenterAttached(false);
    DestroyWindow(owner);
}

}  // namespace
