/*
 * Checks that the service tables given to the messaging, command and node code forward to
 * whichever history manager is current. The tables are wired once, in the fixture's constructor,
 * to a source that is asked again for each call. One test puts a manager behind the source and
 * follows the calls into the reader's journal; the other leaves it empty and expects null results
 * and no effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/CMessageFromHistory.h"
#include "history/HistoryServices.h"
#include "history/SharedItemLock.h"
#include "session/ContentHistory.h"
#include "session/VoiceHistory.h"
#include "tests/history/HistoryManagerFixture.h"

namespace {

using Strings = std::vector<std::string>;

// The lower libraries' services filled from a manager that the source gives, or from a source with none.
class HistoryServicesTest : public history_test::HistoryManagerFixture {
protected:
    HistoryServicesTest() {
        // Locking the weak pointer gives null while no manager is set, so wiring before
        // StartShared is fine.
        const history::ManagerSource source = [this] { return m_current.lock(); };
        history::WireMessagingHistory(m_messaging, source);
        history::WireCommandsHistory(m_commands, source);
        history::WireNodeHistory(m_node, &m_client, source);
    }
    void StartShared() {
        StartManager();
        // The deleter does nothing because m_manager remains the owner; this pointer only gives
        // m_current something to track. Both are destroyed before the base fixture stops the
        // manager.
        m_shared = std::shared_ptr<CHistoryManager>(m_manager.get(), [](CHistoryManager*) {});
        m_current = m_shared;
    }

    MESSAGING::Services m_messaging;
    commands::Services m_commands;
    CClientNode::Services m_node;
    std::shared_ptr<CHistoryManager> m_shared;
    std::weak_ptr<CHistoryManager> m_current;
};

TEST_F(HistoryServicesTest, TheRecordsReachTheCurrentManager) {
    StartShared();
    const auto voice = SentVoice(2);
    EXPECT_TRUE(m_messaging.isItemReady(voice));
    EXPECT_EQ(m_messaging.itemIdText(voice), voice->GetHistoryId());
    CMessageFromHistory message(&m_client, {}, voice);
    m_messaging.endOutMessage(voice, message, true);
    m_commands.addChannelEvent(m_contacts.MakeChannel(L"radio"), 17);
    // The voice item and the channel event each bring an added and a changed line, which makes
    // four.
    ASSERT_TRUE(Until([&] { return m_reader->Journal().size() >= 4; }));
    const std::string status = "status " + voice->GetUniqueServerId() + " out ";
    m_node.contentHistory->SetDeliveryStatusById(m_bob, voice->GetUniqueServerId(), 1, 16);
    // Checked without waiting, since this route tells the listeners before it returns.
    EXPECT_EQ(m_reader->Journal().back(), status + "16");
    m_messaging.setDeliveryStatus(voice, 8);
    EXPECT_EQ(m_node.history->GetDeliveryStatus(voice), static_cast<int>(voice->GetDeliveryStatus()));
    // The messages' delivery reaches the store through the worker.
    ASSERT_TRUE(Until([&] { return Journaled(status + std::to_string(voice->GetDeliveryStatus())); }));
    const Strings journal = m_reader->Journal();
    EXPECT_EQ(journal.at(0), "added " + voice->GetHistoryId());
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& line) { return line.rfind("added", 0) == 0; }),
              2);
}

TEST_F(HistoryServicesTest, WithoutAManagerEveryCallDoesNothing) {
    // Built directly, as SentVoice needs a running manager to create its item.
    const auto voice = std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), "opus", "");
    CMessageFromHistory message(&m_client, {}, voice);
    EXPECT_EQ(m_messaging.beginInMessage(nullptr), nullptr);
    m_messaging.endOutMessage(voice, message, true);
    m_messaging.setItemRead(voice, true);
    m_commands.addChannelEvent(m_bob, 18);
    m_node.contentHistory->QueueItemUpdate(nullptr);
    m_node.contentHistory->SetDeliveryStatusById(m_bob, "srv", 1, 16);
    EXPECT_EQ(m_node.history->BeginInMessage(nullptr), nullptr);
    EXPECT_EQ(m_node.history->FindItemByUid(m_bob->GetKey(), "uid"), nullptr);
    EXPECT_TRUE(m_reader->Journal().empty());
}

}  // namespace
