/*
 * Keeps a process-wide table from sheet window to its shared SheetState, and frees what a state
 * owns when the last share goes. One mutex guards the table, not the states in it.
 */
#include "platform/toolkit/sheet/SheetState.h"

#include <map>
#include <mutex>

namespace plat::detail {
namespace {

struct States {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<SheetState>> bySheet;
};

States& AllStates() {
    // Never deleted, so the table can still be used while other static objects are torn down at
    // exit.
    static auto* states = new States;
    return *states;
}

}  // namespace

SheetState::~SheetState() {
    for (const SheetPage& page : pages) {
        DestroyPropertySheetPage(page.page);
    }
    // Null unless a header title was painted, as TitleFont makes the font on first use.
    if (titleFont) {
        DeleteFont(titleFont);
    }
}

std::shared_ptr<SheetState> SheetStateOf(HWND sheet) {
    States& states = AllStates();
    std::lock_guard guard(states.mutex);
    const auto found = states.bySheet.find(sheet);
    // Hands out a share, so the caller's state outlives a detach.
    return found == states.bySheet.end() ? nullptr : found->second;
}

void AttachSheetState(HWND sheet, std::shared_ptr<SheetState> state) {
    States& states = AllStates();
    std::lock_guard guard(states.mutex);
    states.bySheet[sheet] = std::move(state);
}

// The state may be the last share, so it is let go outside the lock: releasing pages calls their callbacks.
void DetachSheetState(HWND sheet) {
    std::shared_ptr<SheetState> state;
    States& states = AllStates();
    {
        std::lock_guard guard(states.mutex);
        const auto found = states.bySheet.find(sheet);
        if (found == states.bySheet.end()) {
            return;
        }
        state = std::move(found->second);
        states.bySheet.erase(found);
    }
}

}  // namespace plat::detail
