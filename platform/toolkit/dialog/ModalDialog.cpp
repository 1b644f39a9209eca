#include "platform/kernel/Thread.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// Runs the dialog's messages until it ends, is destroyed, or WM_QUIT arrives (posted again for the loop outside).
// Only `modal`, which the loop owns a share of, is read after a handler ran, besides the handles.
void RunModalLoop(HWND dialog, const detail::DialogState& modal) {
    bool idleTold = false;
    while (!modal.ended && IsWindow(dialog)) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!idleTold && IsWindow(modal.owner)) {
                idleTold = true;
                SendMessage(modal.owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
                continue;
            }
            WaitMessage();
            continue;
        }
        idleTold = false;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

}  // namespace

INT_PTR DialogBoxIndirectParam(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init) {
    DialogTemplate hidden = dialog;
    hidden.style &= ~WS_VISIBLE;
    const HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND hwnd = CreateDialogIndirectParam(hidden, root, proc, init);
    auto state = hwnd ? detail::DialogStateOf(hwnd) : nullptr;
    if (!state) {
        return -1;
    }
    state->owner = root;
    if (!state->ended && root && IsWindowEnabled(root)) {
        state->ownerDisabled = true;
        EnableWindow(root, false);
    }
    if (!state->ended) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    RunModalLoop(hwnd, *state);
    if (state->ownerDisabled && IsWindow(root)) {
        EnableWindow(root, true);
    }
    if (IsWindow(hwnd)) {
        DestroyWindow(hwnd);
    }
    return state->ended ? state->result : 0;
}

INT_PTR DialogBoxParam(WORD templateId, HWND owner, DLGPROC proc, LPARAM init) {
    const auto dialog = LoadDialogTemplate(templateId);
    return dialog ? DialogBoxIndirectParam(*dialog, owner, proc, init) : -1;
}

bool EndDialog(HWND dialog, INT_PTR result) {
    auto state = detail::DialogStateOf(dialog);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    state->ended = true;
    state->result = result;
    // The owner is enabled before the dialog hides, so that it becomes the active window again.
    if (state->ownerDisabled && IsWindow(state->owner)) {
        state->ownerDisabled = false;
        EnableWindow(state->owner, true);
    }
    ShowWindow(dialog, SW_HIDE);
    // A loop waiting for messages hears of the end even when a message sent from another thread ended it.
    PostMessage(dialog, WM_NULL, 0, 0);
    return true;
}

}  // namespace plat
