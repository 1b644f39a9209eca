/*
 * Turns the facts about one changed item into refresh flags. Each flag is tied to one view, so a
 * result has at most one flag set, and none in the sign-in view.
 */
#include "ui/shell/frame/ViewChanges.h"

namespace shell {

ViewActions ConversationChangeActions(const ViewFacts& facts) {
    ViewActions actions;
    actions.rebuildContacts = facts.view == FrameView::Contacts && facts.listed != facts.shownInContacts;
    actions.refilterHistory = facts.view == FrameView::History && facts.shownInHistory;
    return actions;
}

ViewActions ItemChangeActions(const ViewFacts& facts) {
    ViewActions actions;
    actions.rebuildContacts = facts.view == FrameView::Contacts && facts.shownInContacts;
    actions.refreshHistory = facts.view == FrameView::History && facts.shownInHistory;
    return actions;
}

}  // namespace shell
