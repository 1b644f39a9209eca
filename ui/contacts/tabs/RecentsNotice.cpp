/*
 * Picks the one notice for an empty list and maps a notice to its language key.
 */
#include "ui/contacts/tabs/RecentsNotice.h"

namespace contactsui {

RecentsNotice ChooseRecentsNotice(const RecentsListState& state) {
    if (state.rows != 0 || !state.listAvailable || state.signingOut) {
        return RecentsNotice::kNone;
    }
    // Loading comes before searching: until the history is loaded, a search without rows does not
    // yet mean that nothing was found.
    if (!state.historyLoaded) {
        return RecentsNotice::kLoading;
    }
    return state.searching ? RecentsNotice::kNotFound : RecentsNotice::kEmpty;
}

const char* RecentsNoticeKey(RecentsNotice notice) {
    switch (notice) {
        case RecentsNotice::kEmpty:
            return "empty_list";
        case RecentsNotice::kNotFound:
            return "empty_list_search";
        case RecentsNotice::kLoading:
            return "loading_list";
        case RecentsNotice::kNone:
            break;
    }
    return "";
}

}  // namespace contactsui
