/*
 * Checks that a modal dialog blocks, returns the right code and leaves its owner usable, whichever
 * way it ends. ScriptedDialog receives a Script through WM_INITDIALOG, sets a one-second timer and
 * does what the script says when it fires. RunScripted plays this on a layer thread while the
 * test's thread moves the virtual clock, then collects the result, the owner's state and any
 * waiting quit message. Two tests use Cancel instead of the timer: one sends it from another
 * thread, the other has the idle owner press Escape.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/TestControls.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// What a test dialog does when its timer fires, and what it saw.
struct Script {
    enum class OnTimer { End, Quit, DestroyDialog, DestroyOwner, OpenNested };
    OnTimer onTimer = OnTimer::End;
    INT_PTR result = 0;
    // Filled in before the dialog opens, by RunScripted or, for a nested dialog, by the outer one.
    HWND owner = nullptr;
    // Used only by OpenNested. Like events it is borrowed, so the test must keep both alive until
    // the run is over.
    Script* nested = nullptr;
    std::vector<std::string>* events = nullptr;
    std::string name = {};
    // Starts as true, so a false found later proves that the timer branch ran and saw a disabled
    // owner.
    bool ownerEnabledWhileRunning = true;
};

DialogTemplate SmallDialog() {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    dialog.rect = {0, 0, 100, 40};
    dialog.font = DialogFontTemplate{9, 400, false, L"Segoe UI"};
    dialog.items = {{L"BUTTON", IDCANCEL, L"Cancel", WS_VISIBLE | WS_TABSTOP, 0, {10, 10, 60, 24}}};
    return dialog;
}

INT_PTR ScriptedDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored only during WM_INITDIALOG, so messages before that must not use it.
    // The timer branch may, since its timer is started after the pointer is stored.
    auto* script = reinterpret_cast<Script*>(GetWindowLongPtr(hwnd, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtr(hwnd, DWLP_USER, lParam);
            SetTimer(hwnd, 1, 1000, nullptr);
            return 1;
        case WM_TIMER:
            // Makes the timer fire once. Otherwise the loop of a nested dialog would go on
            // delivering it here, and each firing would open another dialog.
            KillTimer(hwnd, 1);
            script->ownerEnabledWhileRunning = IsWindowEnabled(script->owner);
            switch (script->onTimer) {
                case Script::OnTimer::End:
                    EndDialog(hwnd, script->result);
                    break;
                case Script::OnTimer::Quit:
                    // The dialog is not ended here; the quit message itself has to end the modal
                    // loop.
                    PostQuitMessage(7);
                    break;
                case Script::OnTimer::DestroyDialog:
                    DestroyWindow(hwnd);
                    break;
                case Script::OnTimer::DestroyOwner:
                    // Destroying an owner also destroys the windows it owns, so the dialog goes
                    // with it.
                    DestroyWindow(script->owner);
                    break;
                case Script::OnTimer::OpenNested: {
                    // Makes the outer dialog the inner one's owner, so the inner script records
                    // whether the outer dialog was disabled.
                    script->nested->owner = hwnd;
                    // Blocks inside this timer message until the inner dialog has ended, so the
                    // events below are logged before the outer dialog ends.
                    const INT_PTR nested = DialogBoxIndirectParam(SmallDialog(), hwnd, ScriptedDialog,
                                                                  reinterpret_cast<LPARAM>(script->nested));
                    script->events->push_back(script->nested->name + " returned " + std::to_string(nested));
                    script->events->push_back(script->name + " enabled " + std::to_string(IsWindowEnabled(hwnd)));
                    EndDialog(hwnd, script->result);
                    break;
                }
            }
            return 1;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hwnd, IDCANCEL);
            }
            return 1;
        default:
            return 0;
    }
}

HWND MakeOwner() {
    // The static is initialised once even when calls come from different threads, so the class is
    // registered only on the first call.
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = L"ModalOwner";
        return RegisterClass(&windowClass);
    }();
    (void)registered;
    return CreateWindowEx(0, L"ModalOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr);
}

struct Outcome {
    INT_PTR result;
    bool ownerAlive;
    bool ownerEnabledAfter;
    // Stays -1 when no quit message was waiting after the dialog returned.
    int quitCode = -1;
};

// Runs the dialog modally over a fresh owner on a thread of the layer, on the virtual clock.
Outcome RunScripted(Script& script) {
    // Created before the thread starts, so that the dialog's timer is set on virtual time from the
    // outset.
    plat::ScopedVirtualClock clock;
    auto call = test::CallOnLayerThread([&] {
        test::RegisterTestControls();
        HWND owner = MakeOwner();
        script.owner = owner;
        // Values in braces are evaluated from left to right, so the owner is examined only after
        // the dialog has returned.
        Outcome outcome{DialogBoxIndirectParam(SmallDialog(), owner, ScriptedDialog, reinterpret_cast<LPARAM>(&script)),
                        IsWindow(owner), IsWindowEnabled(owner)};
        MSG msg;
        // Stands in for an outer message loop: a quit that ended the dialog's loop must still be
        // found in the queue. It is also removed here.
        if (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            outcome.quitCode = static_cast<int>(msg.wParam);
        }
        // The DestroyOwner script has already destroyed the window by now.
        if (IsWindow(owner)) {
            DestroyWindow(owner);
        }
        return outcome;
    });
    // Moves the clock on until the call has returned, so the 1000 ms timer costs no real waiting.
    EXPECT_TRUE(test::RunUntilReturned(*clock, call));
    return call.get();
}

TEST(ModalDialogs, ADialogEndedFromATimerReturnsItsCodeWithTheOwnerDisabledMeanwhile) {
    Script script{.onTimer = Script::OnTimer::End, .result = 42};
    const Outcome outcome = RunScripted(script);
    EXPECT_EQ(outcome.result, 42);
    EXPECT_FALSE(script.ownerEnabledWhileRunning);
    EXPECT_TRUE(outcome.ownerEnabledAfter);
    EXPECT_EQ(outcome.quitCode, -1);
}

TEST(ModalDialogs, ADialogEndedByAMessageSentFromAnotherThreadReturnsItsCode) {
    test::UiHarness ui;
    Script script;
    auto result = ui.Start([&] {
        test::RegisterTestControls();
        return DialogBoxIndirectParam(SmallDialog(), nullptr, ScriptedDialog, reinterpret_cast<LPARAM>(&script));
    });
    // The active window is kept per thread, so it must be asked for on the UI thread, where the
    // dialog is running.
    const HWND dialog = ui.OnUi([] { return GetActiveWindow(); });
    ASSERT_NE(dialog, nullptr);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);  // the loop waits for messages meanwhile
    // The message has only marked the dialog as ended. Its loop still has to run for the call to
    // return and the future to become ready.
    ui.RunUntilIdle();
    // A wait of zero seconds makes a dialog that is still open fail the test here instead of
    // hanging it in get().
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(result.get(), IDCANCEL);
}

TEST(ModalDialogs, QuitInsideEndsTheLoopAndReachesTheLoopOutside) {
    Script script{.onTimer = Script::OnTimer::Quit};
    const Outcome outcome = RunScripted(script);
    EXPECT_EQ(outcome.result, 0);
    // The 7 shows that the dialog's loop passed the quit on with its code instead of swallowing
    // it.
    EXPECT_EQ(outcome.quitCode, 7);
    EXPECT_TRUE(outcome.ownerEnabledAfter);
}

TEST(ModalDialogs, NestedDialogsUnwindInOrder) {
    std::vector<std::string> events;
    // The two results differ, 2 for the inner and 1 for the outer, so a mix-up between the dialogs
    // would show.
    Script inner{.onTimer = Script::OnTimer::End, .result = 2, .events = &events, .name = "inner"};
    Script outer{
        .onTimer = Script::OnTimer::OpenNested, .result = 1, .nested = &inner, .events = &events, .name = "outer"};
    const Outcome outcome = RunScripted(outer);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_FALSE(inner.ownerEnabledWhileRunning);  // the outer dialog, disabled under the inner one
    EXPECT_EQ(events, (std::vector<std::string>{"inner returned 2", "outer enabled 1"}));
    EXPECT_TRUE(outcome.ownerEnabledAfter);
}

TEST(ModalDialogs, DestroyingTheDialogOrItsOwnerInsideTheLoopEndsIt) {
    Script destroyDialog{.onTimer = Script::OnTimer::DestroyDialog};
    Outcome outcome = RunScripted(destroyDialog);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.ownerEnabledAfter);

    Script destroyOwner{.onTimer = Script::OnTimer::DestroyOwner};
    outcome = RunScripted(destroyOwner);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_FALSE(outcome.ownerAlive);
}

// Answers idleness in a dialog's loop with Escape, which reaches the dialog as an IDCANCEL command
// and makes ScriptedDialog end it.
LRESULT PressEscapeWhenIdle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
        InjectKey(VK_ESCAPE, true);
        InjectKey(VK_ESCAPE, false);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(ModalDialogs, TheOwnerHearsOfIdlenessAndMayActAsTheUser) {
    test::RegisterTestControls();
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = PressEscapeWhenIdle;
    windowClass.lpszClassName = L"IdleOwner";
    RegisterClass(&windowClass);
    HWND owner = CreateWindowEx(0, L"IdleOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
    Script script{.owner = owner};
    // Runs on the test's own thread without a virtual clock, since Escape ends the dialog at an
    // idle moment and the timer is not needed.
    EXPECT_EQ(DialogBoxIndirectParam(SmallDialog(), owner, ScriptedDialog, reinterpret_cast<LPARAM>(&script)),
              IDCANCEL);
    // Activation must return to the owner once the dialog has gone.
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
}

}  // namespace
