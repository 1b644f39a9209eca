/*
 * Drives a history manager and its worker through writes, replays, deletions, receipts and
 * shutdown, and judges them by a recording reader's journal, the posted jobs and the files left
 * behind. Most requests are carried out later by the worker, so a test first waits on the virtual
 * clock and then asserts. Where the content of one pass matters, a gate reader holds the worker
 * while requests pile up. Database contents are checked after StopManager, when the last pass is
 * over.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/CMessageFromHistory.h"
#include "history/CNetworkMessageStatus.h"
#include "history/CRecentSimpleSnapshot.h"
#include "history/HistoryServices.h"
#include "messaging/CMessageBase.h"
#include "platform/kernel/Sync.h"
#include "tests/history/HistoryManagerFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

using Strings = std::vector<std::string>;
using history_test::Packet;
using history_test::RecordingReader;

// A reader that holds the worker inside the announcement of its gate item until the test opens the gate, so that
// everything queued meanwhile waits for one pass. The hold is a wait of the platform layer: the worker counts as
// idle while it is held.
class GateReader : public RecordingReader {
public:
    // The event starts unset, so the announcement of the gate item blocks until Open is called.
    GateReader() : m_gate(plat::CreateEvent(true, false)) {}
    ~GateReader() override { plat::CloseHandle(m_gate); }

    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override {
        // Recorded before the wait, so the gate reader's own journal already holds the item while
        // the worker is held.
        RecordingReader::OnItemAdded(item);
        if (item == gateItem) {
            plat::WaitForSingleObject(m_gate, plat::INFINITE);
        }
    }
    // Must be called before the manager's destruction can finish: the destructor waits for the
    // worker, and the worker waits here without a time limit.
    void Open() { plat::SetEvent(m_gate); }

    // Set before the reader is added to the manager, because the worker reads it without a lock.
    std::shared_ptr<CHistoryItem> gateItem;

private:
    plat::HANDLE m_gate;
};

class HistoryManagerTest : public history_test::HistoryManagerFixture {
protected:
    // Queues the gate item and waits until the worker holds in it.
    std::shared_ptr<GateReader> HoldWorker() {
        auto gate = std::make_shared<GateReader>();
        gate->gateItem = ReceivedText(m_bob, L"gate", 1);
        m_manager->AddClient(gate);
        m_manager->QueueItem(gate->gateItem);
        // The line is looked for in the journal of m_reader, which joined earlier; once it has the
        // line, the worker's next stop is the gate in the same announcement.
        EXPECT_TRUE(Until([&] { return Journaled("added " + gate->gateItem->GetHistoryId()); }));
        return gate;
    }
    static std::string Id(const std::shared_ptr<CHistoryItem>& item) { return item->GetHistoryId(); }
};

TEST_F(HistoryManagerTest, RequestsBetweenTwoPassesAreAppliedInOnePassInTheQueuesOrder) {
    StartManager();
    const auto gate = HoldWorker();
    const auto voice = SentVoice(3);
    const auto empty = SentVoice(0);
    auto nobody = m_manager->CreateOutgoingVoiceItem("opus", "", "", "");
    // It has 60 ms of sound but no recipient, while the item before it has a recipient and no
    // packets; either lack gets an item rejected.
    nobody->AddPacket(Packet(1, 2, 60).bytes, 2, 60);
    const auto text = SentText(m_carol, L"one", 2);
    const auto other = SentText(m_carol, L"two", 3);
    const auto third = SentText(m_bob, L"three", 4);

    // Ten requests, queued in an order of their own.
    m_manager->QueueItem(third);
    m_manager->QueueReplay(voice);
    m_manager->AnnounceItem(gate->gateItem);
    m_manager->QueueItem(text);
    m_manager->EndOutMessage(voice);
    m_manager->EndOutMessage(empty);
    m_manager->QueueItem(other);
    m_manager->EndOutMessage(nobody);
    m_manager->AnnounceItem(text);
    m_manager->QueueReplay(voice);
    gate->Open();
    // Two replays were queued for the same item, and both are run: repeated replay requests are
    // not merged.
    ASSERT_TRUE(Until([&] { return m_reader->Replays().size() == 2; }));
    // The two rejected items share one line. The four written ones follow in the order they were
    // queued (third, text, voice, other), and the replays come last although the first of them was
    // the second request made.
    EXPECT_EQ(JournalAfter("updated " + Id(gate->gateItem)),
              (Strings{"changed - " + Id(empty) + " " + Id(nobody), "added " + Id(third), "added " + Id(text),
                       "added " + Id(voice), "added " + Id(other), "changed " + Id(voice), "updated " + Id(text),
                       "replay ok", "replay ok"}));

    // A request with its own callback is answered to it alone, with the stored header and every packet.
    const auto callback = std::make_shared<RecordingReader>("callback");
    m_manager->QueueRequest(voice, callback);
    ASSERT_TRUE(Until([&] { return callback->Journal().size() == 1; }));
    EXPECT_EQ(callback->Journal(), (Strings{"replay callback ok"}));
    EXPECT_EQ(m_reader->Replays().size(), 2u);
    const auto replayed = callback->Replays().at(0);
    // SentVoice(3) gave a header of 4 bytes and three packets; the header is not part of the
    // stored count.
    EXPECT_EQ(replayed->GetHeader().length, 4u);
    EXPECT_EQ(replayed->GetStoredCount(), 3u);
}

TEST_F(HistoryManagerTest, EndOutMessageTwiceQueuesTheItemOnce) {
    StartManager();
    const auto voice = SentVoice(2);
    m_manager->EndOutMessage(voice);
    m_manager->EndOutMessage(voice);
    ASSERT_TRUE(Until([&] { return Journaled("changed " + Id(voice)); }));
    // Ten more virtual seconds give a second write, if one was queued, the time to appear before
    // the lines are counted.
    ASSERT_TRUE(test::RunFor(*m_clock, 10000));
    const Strings journal = m_reader->Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "added " + Id(voice)), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "changed " + Id(voice)), 1);
    StopManager();
    // The column's values come back as text with a type prefix, so an integer count of one reads
    // I:1.
    EXPECT_EQ(FileColumn("SELECT COUNT(*) FROM Entries"), Strings{"I:1"});
    EXPECT_TRUE(HasPayloadFile(Id(voice)));
}

// A sent voice message's delivery is often known only after its row was written (its end answered late, or its resend
// delivered after the tunnel to a restarted recipient failed): the row takes it in place of the failure its stop
// marked, and the listeners hear it.
TEST_F(HistoryManagerTest, ADeliveryStatusSetThroughTheMessagesServicesReachesAWrittenRow) {
    StartManager();
    MESSAGING::Services services;
    // The fixture owns the manager; the source hands it out without owning it.
    history::WireMessagingHistory(
        services, [this] { return std::shared_ptr<CHistoryManager>(std::shared_ptr<void>(), m_manager.get()); });
    const auto voice = SentVoice(2);
    // Never connected: the stop marked it failed before it was written.
    voice->SetDeliveryStatus(0xFF0000);
    m_manager->EndOutMessage(voice);
    ASSERT_TRUE(Until([&] { return Journaled("changed " + Id(voice)); }));

    // The row already holds the failure status, so this must change a stored item. The worker does
    // it, hence the wait, and the journal line names the item by its server id, not its history
    // id.
    services.setDeliveryStatus(voice, 8);
    EXPECT_TRUE(Until([&] { return Journaled("status " + voice->GetUniqueServerId() + " out 8"); }));
    StopManager();
    EXPECT_EQ(FileColumn("SELECT DeliveryStatus FROM Entries"), Strings{"I:8"});
}

TEST_F(HistoryManagerTest, ASentMessageWhoseResultsAreMissingIsWrittenOnceItsTimeComes) {
    enum class Then { SixtySecondsPass, ResultsComeIn, ManagerStops };
    for (const Then then : {Then::SixtySecondsPass, Then::ResultsComeIn, Then::ManagerStops}) {
        SCOPED_TRACE(static_cast<int>(then));
        At(0);
        StartManager();
        const auto voice = SentVoice(2);
        // SentVoice sets the count to 1, which would let the item be written at once; 0 makes its
        // results count as missing.
        voice->SetRecipientCount(0);
        At(30);
        m_manager->EndOutMessage(voice);
        // The item was made at 0 and ended at 30, so these 20 seconds bring it to 50, still short
        // of the sixty at which it is written regardless.
        ASSERT_TRUE(test::RunFor(*m_clock, 20000));
        EXPECT_FALSE(Journaled("added " + Id(voice)));
        switch (then) {
            case Then::SixtySecondsPass:
                // Nobody calls again: the manager writes the item it held back.
                EXPECT_TRUE(Until([&] { return Journaled("changed " + Id(voice)); }, 20000));
                break;
            case Then::ResultsComeIn:
                voice->SetRecipientCount(1);
                // The limit of 5 seconds ends at 55, before the sixty are up, so only the new
                // count can have released the item. The manager is not called; it notices the
                // change by itself.
                EXPECT_TRUE(Until([&] { return Journaled("changed " + Id(voice)); }, 5000));
                break;
            case Then::ManagerStops:
                // Nothing is done here on purpose: the stop below must write the item that is
                // still held back.
                break;
        }
        StopManager();
        const auto store = OpenStore();
        EXPECT_NE(store->FindItem(Id(voice)), nullptr);
        EXPECT_TRUE(HasPayloadFile(Id(voice)));
        // The next round uses the same folder, so the store is emptied and a new reader takes
        // over. StartManager adds whichever reader m_reader holds at that time, so the swap has to
        // come before it.
        store->DeleteAll();
        m_reader = std::make_shared<RecordingReader>();
    }
}

TEST_F(HistoryManagerTest, AnEmptySentItemOrOneWithoutRecipientsIsDeletedAndReported) {
    StartManager();
    struct Case {
        const char* name;
        std::shared_ptr<CAudioOutHistoryItem> item;
    };
    auto silent = SentVoice(0);
    // The item now has a packet of 3 bytes, but its durations add up to 0 ms, which counts as
    // empty just like having no packets.
    silent->AddPacket(Packet(1, 3, 0).bytes, 3, 0);
    // Made directly, because SentVoice would add bob as a recipient.
    auto nobody = m_manager->CreateOutgoingVoiceItem("opus", "", "", "");
    nobody->AddPacket(Packet(1, 3, 60).bytes, 3, 60);
    const std::vector<Case> cases = {{"no packets", SentVoice(0)}, {"no duration", silent}, {"no recipient", nobody}};
    for (const Case& c : cases) {
        m_manager->EndOutMessage(c.item);
        EXPECT_TRUE(Until([&] { return Journaled("changed - " + Id(c.item)); })) << c.name;
        EXPECT_FALSE(Journaled("added " + Id(c.item))) << c.name;
    }
    // The client's log must show one entry for each rejected item, three in all.
    EXPECT_EQ(m_client.Log().Count(L"DeleteInvalidItem"), cases.size());
}

TEST_F(HistoryManagerTest, ProtectHistoryRefusesDeletingAndChangesNothing) {
    StartManager();
    const auto text = SentText(m_bob, L"keep", 5);
    m_manager->QueueItem(text);
    ASSERT_TRUE(Until([&] { return Journaled("added " + Id(text)); }));
    Json::Value policy;
    policy["ProtectHistory"] = true;
    // The policy is loaded while the manager runs and after the item was stored, so it has to be
    // looked up at deletion and not remembered from the start.
    m_settings->Load(L"", policy);
    EXPECT_FALSE(m_manager->DeleteItems({text}));
    EXPECT_NE(m_manager->FindItem(Id(text)), nullptr);
    EXPECT_FALSE(Journaled("changed - " + Id(text)));
    EXPECT_FALSE(m_manager->DeleteItems({}));
}

TEST_F(HistoryManagerTest, DeletingTheItemOfARecentsEntryResetsTheRecents) {
    StartManager();
    const auto text = SentText(m_bob, L"gone", 5);
    m_manager->QueueItem(text);
    ASSERT_TRUE(Until([&] { return Journaled("added " + Id(text)); }));
    const auto snapshot = std::make_shared<CRecentSimpleSnapshot>();
    m_manager->AddRecentsListener(snapshot);
    // The snapshot's count is read after Publish, which brings in what the listener has been told
    // so far.
    snapshot->Publish();
    ASSERT_EQ(snapshot->GetCount(), 1u);
    EXPECT_TRUE(m_manager->DeleteItems({text}));
    // Checked without waiting: DeleteItems has told the listeners by the time it returns.
    EXPECT_TRUE(Journaled("changed - " + Id(text)));
    EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kStateReset);
    EXPECT_EQ(snapshot->GetCount(), 0u);
}

TEST_F(HistoryManagerTest, AfterStoppingQueuedReplaysAreNotRunButQueuedWritesAre) {
    StartManager();
    const auto voice = SentVoice(2);
    m_manager->EndOutMessage(voice);
    // The voice must be stored first; otherwise the missing replays below could be explained by
    // there being nothing to replay.
    ASSERT_TRUE(Until([&] { return Journaled("changed " + Id(voice)); }));
    const auto gate = HoldWorker();
    const auto callback = std::make_shared<RecordingReader>("callback");
    const auto text = SentText(m_carol, L"late", 40);
    m_manager->QueueReplay(voice);
    m_manager->QueueRequest(voice, callback);
    m_manager->QueueItem(text);
    // The destructor blocks until the held worker ends, so it runs on another thread and leaves
    // this one free to open the gate.
    auto stop = test::CallOnLayerThread([this] { StopManager(); });
    // Once every thread is idle the destructor waits for the worker, its stop set.
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 0));
    gate->Open();
    ASSERT_TRUE(test::Eventually([&] { return stop.IsReady(); }));
    // The stop has to be complete before the journals and the store are looked at, as the last
    // pass still writes to them.
    stop.get();
    EXPECT_TRUE(m_reader->Replays().empty());
    // The callback hears nothing at all, not even a failure, for a replay dropped by the stop.
    EXPECT_TRUE(callback->Journal().empty());
    EXPECT_NE(OpenStore()->FindItem(Id(text)), nullptr);
}

TEST_F(HistoryManagerTest, TheReceiptRuleAndItsOneSecondTry) {
    StartManager();
    struct Case {
        const char* name;
        std::shared_ptr<BUDDY_::CItem> sender;
        std::string serverId;
        bool sent;
    };
    // The receipt goes once the pass that stored its item has; the case that sends one comes last, so that its
    // receipt shows the passes of the others done.
    const std::vector<Case> cases = {{"no server id", m_bob, "", false},
                                     {"a channel", m_contacts.MakeChannel(L"radio"), "srv-2", false},
                                     {"no sender", nullptr, "srv-3", false},
                                     {"a contact", m_bob, "srv-1", true}};
    for (const Case& c : cases) {
        // The location names bob in each case; what decides about the receipt is the sender passed
        // along with it and the server id.
        auto location = std::make_shared<CLocationHistoryItem>(*m_bob, L"", L"", 1.0, 2.0, 3.0, L"here",
                                                               plat::FILETIME{}, 1, c.serverId);
        m_manager->AddIncomingLocation(c.sender, location);
        EXPECT_TRUE(Until([&] { return Journaled("added " + Id(location)); })) << c.name;
    }
    ASSERT_TRUE(Until([&] { return !PostedJobs().empty(); }));
    ASSERT_EQ(PostedJobs().size(), 1u);
    const auto first = std::dynamic_pointer_cast<CNetworkMessageStatus>(PostedJobs().at(0));
    ASSERT_NE(first, nullptr);
    // The test plays the network and reports a failure. The second try is posted within this call,
    // so the count is checked without a wait.
    first->OnFinished(false, {});
    ASSERT_EQ(PostedJobs().size(), 2u);
    const auto second = std::dynamic_pointer_cast<CNetworkMessageStatus>(PostedJobs().at(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsRetry());
    second->OnFinished(false, {});
    // The retry's failure posts nothing more: the count goes from 1 to 2 and stays there.
    EXPECT_EQ(PostedJobs().size(), 2u);
}

// With the database and its backup both garbage the session's history is kept in memory and the user told once;
// a sender is never told "received" for what no file keeps, while a store that keeps it tells at once.
TEST_F(HistoryManagerTest, WithNoStoreOpenAReceivedTextIsKeptInMemoryAndNotReceipted) {
    std::filesystem::create_directories(HistoryFolder());
    std::filesystem::permissions(HistoryFolder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Database and backup get different fill bytes, so the check of the backup further down also
    // shows that the database was not copied over it.
    test::WriteFileBytes(DatabaseFile(), std::string(8192, '\x5a'));
    test::WriteFileBytes(BackupFile(), std::string(8192, '\xa5'));
    StartManager();
    EXPECT_EQ(m_client.Calls("AddInfoNotification"), 1u);
    const auto text = m_manager->AddIncomingText(m_bob, L"bob", L"Bob", L"kept for now", plat::FILETIME{}, "eid-1",
                                                 "srv-1", nullptr);
    auto location = std::make_shared<CLocationHistoryItem>(*m_bob, L"", L"", 1.0, 2.0, 3.0, L"here",
                                                           plat::FILETIME{}, 1, "srv-2");
    m_manager->AddIncomingLocation(m_bob, location);
    ASSERT_TRUE(Until([&] { return Journaled("added " + Id(location)); }));
    // The same object comes back, not one read from a row, which is how an item kept in memory
    // shows.
    EXPECT_EQ(m_manager->FindItem(Id(text)), text);
    EXPECT_EQ(m_manager->FindItem(Id(location)), location);
    StopManager();
    // The two kinds of item send their receipts by different ways, a location by a posted job and
    // a text through the dispatcher, so both are checked, and only after the stop, when no pass
    // can add one.
    EXPECT_TRUE(PostedJobs().empty());
    EXPECT_EQ(m_client.Calls("GetDispatcher"), 0u);
    EXPECT_EQ(m_client.Calls("AddInfoNotification"), 1u);
    EXPECT_EQ(test::ReadFileBytes(BackupFile()), std::string(8192, '\xa5'));

    // With both garbage files gone, the next manager can set up a store that does keep the item,
    // and the dispatcher is then asked once.
    std::filesystem::remove(DatabaseFile());
    std::filesystem::remove(BackupFile());
    StartManager();
    m_manager->AddIncomingText(m_bob, L"bob", L"Bob", L"kept", plat::FILETIME{}, "eid-2", "srv-3", nullptr);
    EXPECT_TRUE(Until([&] { return m_client.Calls("GetDispatcher") == 1u; }));
}

// A picture's replay loads its files through the current gallery; one without files, or without a gallery, fails.
TEST_F(HistoryManagerTest, APictureReplaysFromTheGalleryAndAViewedOneIsToldToItsSender) {
    StartManager();
    test::TempFolder settings;
    const auto gallery = std::make_shared<CGallery>(&m_client, settings.Path().wstring(), commands::Services{});
    // Each call makes a new item with the same server id. Only the one saved to the gallery below
    // has files.
    const auto picture = [&] {
        auto image = std::make_shared<CHistoryItemImage>(true, *m_bob, L"bob", L"Bob", plat::FILETIME{1},
                                                         plat::FILETIME{1}, "image/jpeg", CHistoryItemImage::kCamera);
        image->SetUniqueServerId("pic-7");
        return image;
    };
    const auto stored = picture();
    stored->Bytes(true) = "thumbnail";
    stored->Bytes(false) = "picture";
    ASSERT_TRUE(gallery->SaveImageFiles(*stored));
    // The bytes are dropped from memory after saving, so the picture found at the end can only
    // have been loaded from the files.
    stored->Bytes(true).clear();
    stored->Bytes(false).clear();

    m_manager->QueueReplay(stored);
    m_manager->QueueReplay(picture());
    ASSERT_TRUE(Until([&] { return m_reader->Replays().size() == 2; }));
    m_client.SetResult("GetGallery", gallery);
    m_manager->QueueReplay(stored);
    m_manager->QueueReplay(picture());
    ASSERT_TRUE(Until([&] { return m_reader->Replays().size() == 4; }));
    // The four outcomes are failed, failed, ok, failed. JournalAfter starts behind the first
    // failure and so leaves three.
    EXPECT_EQ(JournalAfter("replay failed"), (Strings{"replay failed", "replay ok", "replay failed"}));
    EXPECT_EQ(stored->Bytes(false), "picture");

    // Marking the received picture read sends the receipt through the job runner; a sent picture has none.
    m_list->Reset(true);
    m_list->AddItem(m_bob);
    const auto sent = std::make_shared<CHistoryItemImage>(false, *m_bob, L"alice", L"Alice", plat::FILETIME{1},
                                                          plat::FILETIME{1}, "image/jpeg", CHistoryItemImage::kCamera);
    sent->SetUniqueServerId("pic-8");
    // Left unread, so that marking it is a real change and the absent receipt is due to its being
    // a sent picture.
    sent->SetRead(false);
    for (const auto& item : {std::shared_ptr<CHistoryItemImage>(sent), stored}) {
        m_manager->SetItemRead(item, true);
    }
    EXPECT_EQ(m_client.Calls("GetDispatcher"), 1u);
}

TEST_F(HistoryManagerTest, TheManagersEndDetachesTheRecentsListeners) {
    StartManager();
    m_manager->QueueItem(SentText(m_bob, L"one", 5));
    ASSERT_TRUE(Until([&] { return m_reader->Journal().size() >= 2; }));
    const auto snapshot = std::make_shared<CRecentSimpleSnapshot>();
    m_manager->AddRecentsListener(snapshot);
    // The snapshot is still held here and outlives the manager, so the reset call that follows
    // must work without one and leave an empty list.
    StopManager();
    snapshot->OnRecentsReset();
    EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kStateReset);
    EXPECT_EQ(snapshot->GetCount(), 0u);
}

}  // namespace
