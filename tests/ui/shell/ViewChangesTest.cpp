#include <gtest/gtest.h>

#include "ui/shell/frame/ViewChanges.h"

namespace {

using shell::FrameView;
using shell::ViewActions;
using shell::ViewFacts;

struct ChangeCase {
    const char* name;
    ViewFacts facts;
    ViewActions conversation;
    ViewActions item;
};

// Facts: the view in front, listed by the contact list, shown by the contacts window, shown by the history window.
// Actions: rebuild the contacts list, re-filter the history, refresh the history.
TEST(ViewChanges, OnlyTheViewInFrontThatShowsTheChangeActs) {
    const ChangeCase cases[] = {
        {"signed out", {FrameView::SignIn, true, true, true}, {}, {}},
        {"a new conversation the contacts list lacks",
         {FrameView::Contacts, true, false, false},
         {true, false, false},
         {}},
        {"a gone conversation the contacts list still shows",
         {FrameView::Contacts, false, true, false},
         {true, false, false},
         {true, false, false}},
        {"a conversation the contacts list shows already",
         {FrameView::Contacts, true, true, false},
         {},
         {true, false, false}},
        {"neither listed nor shown", {FrameView::Contacts, false, false, true}, {}, {}},
        {"the history shows it", {FrameView::History, true, true, true}, {false, true, false}, {false, false, true}},
        {"the history shows another", {FrameView::History, true, false, false}, {}, {}},
    };
    for (const ChangeCase& c : cases) {
        EXPECT_EQ(shell::ConversationChangeActions(c.facts), c.conversation) << c.name;
        EXPECT_EQ(shell::ItemChangeActions(c.facts), c.item) << c.name;
    }
}

}  // namespace
