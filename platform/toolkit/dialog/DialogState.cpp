/*
 * Holds the process-wide table from dialog windows to their state, and moves the focus inside a
 * dialog along with the look of its default button. A lookup hands out a shared reference, so the
 * state a caller holds outlives its removal from the table. The mutex guards the table alone, not
 * the fields of a state.
 */
#include "platform/toolkit/dialog/DialogState.h"

#include <map>
#include <mutex>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

struct States {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<DialogState>> byWindow;
};

States& AllStates() {
    // Never deleted, so a window destroyed during static destruction still finds a live table and
    // mutex.
    static auto* states = new States;
    return *states;
}

bool IsPushButton(LRESULT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The push button that shows itself as the default now, if any.
HWND ShownDefault(HWND dialog) {
    HWND found = nullptr;
    EnumChildWindows(dialog, [&](HWND hwnd) {
        if (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            found = hwnd;
        }
        // False ends the enumeration at the first match.
        return found == nullptr;
    });
    return found;
}

void MoveDefault(HWND from, HWND to) {
    if (from == to) {
        return;
    }
    if (from) {
        SendMessage(from, BM_SETSTYLE, BS_PUSHBUTTON, true);
    }
    if (to) {
        SendMessage(to, BM_SETSTYLE, BS_DEFPUSHBUTTON, true);
    }
}

}  // namespace

std::shared_ptr<DialogState> DialogStateOf(HWND dialog) {
    auto& states = AllStates();
    std::lock_guard lock(states.mutex);
    auto it = states.byWindow.find(dialog);
    return it == states.byWindow.end() ? nullptr : it->second;
}

void AttachDialogState(HWND dialog, std::shared_ptr<DialogState> state) {
    auto& states = AllStates();
    std::lock_guard lock(states.mutex);
    states.byWindow[dialog] = std::move(state);
}

void DetachDialogState(HWND dialog) {
    auto& states = AllStates();
    std::lock_guard lock(states.mutex);
    states.byWindow.erase(dialog);
}

void FocusDialogControl(HWND dialog, HWND control) {
    if (!control) {
        return;
    }
    const LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    SetFocus(control);
    if (code & DLGC_HASSETSEL) {
        SendMessage(control, EM_SETSEL, 0, -1);
    }
    auto state = DialogStateOf(dialog);
    const HWND byId = state && state->defaultId ? GetDlgItem(dialog, state->defaultId) : nullptr;
    // With OK as the default id, focusing Cancel moves the look to Cancel, and focusing an edit
    // control next moves it back to OK. Without a default id, `byId` is null and the look is just
    // removed.
    MoveDefault(ShownDefault(dialog), IsPushButton(code) ? control : byId);
}

}  // namespace plat::detail
