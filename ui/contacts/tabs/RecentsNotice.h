#pragma once

namespace contactsui {

// What stands in for the recents list while it has no rows: that the history is empty, that the search found
// nothing, or that the history is still being loaded.
enum class RecentsNotice { kNone, kEmpty, kNotFound, kLoading };

struct RecentsListState {
    int rows = 0;
    bool listAvailable = false;
    bool signingOut = false;
    bool searching = false;
    // A history exists and its store is loaded.
    bool historyLoaded = false;
};

RecentsNotice ChooseRecentsNotice(const RecentsListState& state);
// The language key of the notice's text, empty for none.
const char* RecentsNoticeKey(RecentsNotice notice);

}  // namespace contactsui
