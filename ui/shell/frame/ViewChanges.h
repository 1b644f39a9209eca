#pragma once

namespace shell {

// Which dialog the main window shows in its client area.
enum class FrameView { SignIn, Contacts, History };

// What the windows know of an item the controller reports changed.
struct ViewFacts {
    FrameView view = FrameView::SignIn;
    // The contact list holds the item.
    bool listed = false;
    // The contacts window's list shows it.
    bool shownInContacts = false;
    // The history window shows its messages.
    bool shownInHistory = false;
};

// What the views do about it.
struct ViewActions {
    bool rebuildContacts = false;
    bool refilterHistory = false;
    bool refreshHistory = false;

    bool operator==(const ViewActions&) const = default;
};

// A conversation that came or went: the contacts list is built again when it shows the conversation that is gone,
// or lacks the one that came; the history window finds its messages again when it shows them. Only the view in
// front acts.
ViewActions ConversationChangeActions(const ViewFacts& facts);

// An item changed or removed: the list in front that shows it refreshes.
ViewActions ItemChangeActions(const ViewFacts& facts);

}  // namespace shell
