/*
 * Checks how notifications are passed on to the listeners, of which at most two can be registered.
 * Listeners are added, replaced or removed, then the fixture sends its notifications and compares
 * a listener's journal with the whole expected list, so a missing, doubled or misplaced call fails
 * the test. A listener without a slot must end with an empty journal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/CHistoryClients.h"
#include "history/CTextMessageHistoryItem.h"
#include "tests/history/RecordingReader.h"

namespace {

using history_test::RecordingReader;
using Strings = std::vector<std::string>;

class HistoryClientsTest : public ::testing::Test {
protected:
    // Every notification once, with the item `m_item`.
    void NotifyAll() {
        m_clients.OnReplayReady(nullptr, true);
        m_clients.OnItemAdded(m_item);
        m_clients.OnItemUpdated(m_item);
        m_clients.OnDeliveryStatus("srv", true, 16);
        m_clients.OnItemsChanged(nullptr, {m_item});
        m_clients.OnItemReadChanged(m_item);
    }
    Strings AllCalls(const std::string& label) const {
        const std::string id = m_item->GetHistoryId();
        // The lines stand in the order of the calls in `NotifyAll` and must change with it. The
        // null first argument of `OnItemsChanged` is noted as `-`, and the `true` flags as
        // `failed` and `in`.
        return {"replay " + label + " failed",    "added " + label + " " + id,     "updated " + label + " " + id,
                "status " + label + " srv in 16", "changed " + label + " - " + id, "read " + label + " " + id};
    }

    CHistoryClients m_clients;
    std::shared_ptr<CHistoryItem> m_item = std::make_shared<CTextMessageHistoryItem>();
    std::shared_ptr<RecordingReader> m_first = std::make_shared<RecordingReader>("first");
    std::shared_ptr<RecordingReader> m_second = std::make_shared<RecordingReader>("second");
    std::shared_ptr<RecordingReader> m_third = std::make_shared<RecordingReader>("third");
};

TEST_F(HistoryClientsTest, EveryNotificationGoesToBothSlotsInOrder) {
    // One journal for both shows the first slot is told before the second.
    struct Shared : RecordingReader {
        Shared(std::string label, Strings& journal) : RecordingReader(std::move(label)), journal(journal) {}
        // Both listeners write into the test's journal here, not each into its own.
        void Note(const std::string& name, const std::string& args) override { journal.push_back(name + " " + args); }
        Strings& journal;
    };
    Strings journal;
    m_clients.AddClient(std::make_shared<Shared>("a", journal));
    m_clients.AddClient(std::make_shared<Shared>("b", journal));
    m_clients.OnItemAdded(m_item);
    m_clients.OnDeliveryStatus("srv", false, 8);
    // Both slots are told of the item before either is told of the status.
    EXPECT_EQ(journal, (Strings{"added " + m_item->GetHistoryId(), "added " + m_item->GetHistoryId(),
                                "status srv out 8", "status srv out 8"}));
}

TEST_F(HistoryClientsTest, TheSameListenerTwiceIsOneAndAThirdIsIgnored) {
    m_clients.AddClient(m_first);
    // If this took a second slot, `m_second` would find no room and its journal would stay empty.
    m_clients.AddClient(m_first);
    m_clients.AddClient(m_second);
    // Both slots are taken by now; nothing is thrown, and the third listener is simply never told.
    m_clients.AddClient(m_third);
    NotifyAll();
    EXPECT_EQ(m_first->Journal(), AllCalls("first"));
    EXPECT_EQ(m_second->Journal(), AllCalls("second"));
    EXPECT_TRUE(m_third->Journal().empty());
}

TEST_F(HistoryClientsTest, ReplaceClientFillsTheSlotOfTheOldOneOrAnEmptyOne) {
    // Not registered, with room: the empty slot takes it.
    EXPECT_TRUE(m_clients.ReplaceClient(m_second, m_first));
    // The slots now hold `m_first` and `m_second`.
    m_clients.AddClient(m_second);
    // Registered: its slot takes the new one.
    EXPECT_TRUE(m_clients.ReplaceClient(m_second, m_third));
    // Neither registered nor room: refused.
    const auto stranger = std::make_shared<RecordingReader>("stranger");
    // The slots hold `m_first` and `m_third` here. The refused call must not put `m_second` back
    // either, so its journal stays empty along with the stranger's.
    EXPECT_FALSE(m_clients.ReplaceClient(stranger, m_second));
    NotifyAll();
    EXPECT_EQ(m_first->Journal(), AllCalls("first"));
    EXPECT_TRUE(m_second->Journal().empty());
    EXPECT_EQ(m_third->Journal(), AllCalls("third"));
    EXPECT_TRUE(stranger->Journal().empty());
}

TEST_F(HistoryClientsTest, AnEmptyReplacementRemovesTheOldOne) {
    m_clients.AddClient(m_first);
    m_clients.AddClient(m_second);
    // The null pointer frees the slot, which gives `m_third` room below while `m_second` keeps its
    // own.
    EXPECT_TRUE(m_clients.ReplaceClient(m_first, nullptr));
    m_clients.AddClient(m_third);
    NotifyAll();
    EXPECT_TRUE(m_first->Journal().empty());
    EXPECT_EQ(m_second->Journal(), AllCalls("second"));
    EXPECT_EQ(m_third->Journal(), AllCalls("third"));
}

TEST_F(HistoryClientsTest, WithNoListenerEveryNotificationDoesNothing) {
    NotifyAll();
    m_clients.AddClient(m_first);
    EXPECT_TRUE(m_clients.ReplaceClient(m_first, nullptr));
    // A slot that was filled and then emptied must be skipped like one that was never used.
    NotifyAll();
    EXPECT_TRUE(m_first->Journal().empty());
}

}  // namespace
