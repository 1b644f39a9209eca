#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/CHistoryItem.h"
#include "tests/ui/conversation/TextingDialogFixture.h"

namespace conversation_test {

// alice's chat window over her real history in a folder of its own, its listener registered while the window lives;
// bob and carol are in her contact list. Items are stored as the controller stores them, through the history's
// queue and worker, and reach the window through the UI thread's dispatcher.
class ChatHistoryFixture : public TextingDialogFixture, public ::testing::Test {
public:
    ChatHistoryFixture();
    ~ChatHistoryFixture() override;

    // A text received from `from` (or sent to it, `incoming` false), unread when received, a second after the one
    // before.
    std::shared_ptr<CHistoryItem> Text(const std::shared_ptr<BUDDY_::CItem>& from, const std::wstring& text,
                                       bool incoming = true);
    // A voice message from bob stored with its payload, unread, a second after the item before; without packets none
    // is stored and its replay fails.
    std::shared_ptr<CHistoryItem> Voice(bool withPayload = true);
    // A thousand texts from bob, read, written into the store a second apart but for thirty in one second across a
    // page's edge; their history ids, oldest first.
    std::vector<std::string> StoreThousandTexts();
    // Writes the item into the store at once, as it stands.
    void AddStored(const std::shared_ptr<CHistoryItem>& item);
    // Queues the items with the history and runs until the store holds them and the window was told.
    void Store(const std::vector<std::shared_ptr<CHistoryItem>>& items);
    // Runs the history, the dispatcher and the window until `done` holds on the UI thread.
    bool Until(const std::function<bool()>& done);
    // The page functions the window called with their first arguments, "name id", in order, from `from` on.
    std::vector<std::string> PageCalls(std::size_t from = 0);
    std::size_t PageCallCount();
    // The arguments of the page calls of `name`, in order.
    std::vector<std::vector<std::string>> ArgumentsOf(const std::string& name);
    // The documents the view was given.
    std::size_t Documents();
    std::wstring Title();
    std::wstring Draft();
    bool IsUnread(const std::shared_ptr<BUDDY_::CItem>& contact);
    std::vector<std::string> TabKeys();
    std::string SelectedTab();
    // The user picks the tab of `contact` or clicks its close button, as the tab bar tells the window.
    void PickTab(const std::shared_ptr<BUDDY_::CItem>& contact);
    void CloseTab(const std::shared_ptr<BUDDY_::CItem>& contact);

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    int m_second = 0;
};

}  // namespace conversation_test
