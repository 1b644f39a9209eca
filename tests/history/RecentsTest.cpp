/*
 * Checks how the recents model keeps one entry per contact out of history items, and how snapshots
 * gather its notifications into a sorted and filtered list. A test hands items to the model, the
 * model calls the registered snapshots, and the published list stays as it was until Publish
 * applies what was gathered and returns the kind of change. Item times come from a virtual clock,
 * so the seconds a test passes decide the order. The client supplies the settings, and a set in
 * the played model says who is unanswered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CRecentItem.h"
#include "history/CRecentSimpleSnapshot.h"
#include "history/CRecentStorage.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"

namespace {

using Strings = std::vector<std::string>;

// The recents model with the store's answers played by a set of unanswered keys.
class PlayedRecents : public CRecentStorage {
public:
    explicit PlayedRecents(CClient* client) : CRecentStorage(client) {}

    void ApplySettings() override {}
    bool IsRecentUnanswered(const std::string& recentId, int mode, int, std::int64_t) override {
        // Mode 0 leaves everyone out whatever the set holds. The other modes are treated alike,
        // which is enough to see the count follow the setting.
        return mode != 0 && unanswered.count(recentId) != 0;
    }
    // Erasing the key lowers the next count, while the answered list keeps whom the model
    // dismissed and in which order.
    void SetRecentAnswered(const std::string& recentId) override {
        unanswered.erase(recentId);
        answered.push_back(recentId);
    }

    std::set<std::string> unanswered;
    Strings answered;
};

// A snapshot that notes each call and matches the filter against the entry's contact display name.
class NotingSnapshot : public CRecentSimpleSnapshot {
public:
    void OnRecentChanged(const std::shared_ptr<CRecentItem>& entry) override {
        // Noted before the base class runs, here and in the other overrides, so a call the base
        // made in turn would stand after its cause in the journal.
        calls.push_back("changed " + entry->GetKey());
        CRecentSimpleSnapshot::OnRecentChanged(entry);
    }
    void OnRecentAdded(const std::shared_ptr<CRecentItem>& entry) override {
        calls.push_back("added " + entry->GetKey());
        CRecentSimpleSnapshot::OnRecentAdded(entry);
    }
    void OnRecentsReset() override {
        calls.push_back("reset");
        CRecentSimpleSnapshot::OnRecentsReset();
    }
    void OnUnansweredCount(int count) override {
        calls.push_back("count " + std::to_string(count));
        CRecentSimpleSnapshot::OnUnansweredCount(count);
    }
    std::wstring GetEntryText(const std::shared_ptr<CRecentItem>& entry) override {
        return entry->GetItem()->GetContactDisplayName();
    }

    Strings calls;
};

class RecentsTest : public ::testing::Test {
protected:
    // The model is a member and is built before this body runs, so its constructor finds no
    // GetSettings result yet. The settings object is shared, and a mode set by a test later is
    // seen by the next count.
    RecentsTest() { m_client.SetResult("GetSettings", m_settings); }

    // A text to `contact` at `seconds` of the clock.
    std::shared_ptr<CHistoryItem> TextAt(const std::shared_ptr<BUDDY_::CItem>& contact, std::int64_t seconds) {
        // The clock is set first because the item takes its time from it. It wants milliseconds,
        // so 10 seconds become 1700000010000. Tests may pass smaller seconds later, which sets the
        // clock back.
        m_clock->SetUnixMs((1700000000 + seconds) * 1000);
        return std::make_shared<CTextMessageHistoryItem>(*contact, L"hello");
    }
    // The keys of the published list, in its order.
    static Strings Keys(const CRecentSimpleSnapshot& snapshot) {
        Strings keys;
        for (const auto& entry : *snapshot.GetPublished()) {
            keys.push_back(entry->GetKey());
        }
        return keys;
    }
    // Registering makes the snapshot rebuild. Without the Publish here, the first publication in a
    // test would report kStateReset in place of the change under test, and the journal would begin
    // with a "reset".
    std::shared_ptr<NotingSnapshot> Registered() {
        auto snapshot = std::make_shared<NotingSnapshot>();
        m_recents.AddRecentsListener(snapshot);
        // The rebuild of the registration is consumed.
        snapshot->Publish();
        snapshot->calls.clear();
        return snapshot;
    }

    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // Declared after the client it points to, so it is destroyed before it.
    PlayedRecents m_recents{&m_client};
    history_test::Contacts m_contacts;
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_contacts.Make(L"bob", L"Bob Builder");
    std::shared_ptr<BUDDY_::CBuddy> m_carol = m_contacts.Make(L"carol", L"Carol Singer");
    std::shared_ptr<BUDDY_::CBuddy> m_dave = m_contacts.Make(L"dave", L"Dave Baker");
};

TEST_F(RecentsTest, AFirstItemAddsASecondChangesAndTheNewerWins) {
    const auto snapshot = Registered();
    const auto newer = TextAt(m_bob, 20);
    const auto older = TextAt(m_bob, 10);
    m_recents.TakeItem(newer);
    m_recents.TakeItem(older);
    const std::string key = newer->GetRecentId();
    // The older item is reported as a change as well, although the entry keeps the item of second
    // 20.
    EXPECT_EQ(snapshot->calls, (Strings{"added " + key, "changed " + key}));
    EXPECT_EQ(m_recents.FindRecent(key)->GetItem(), newer);
    const auto newest = TextAt(m_bob, 30);
    m_recents.TakeItem(newest);
    EXPECT_EQ(m_recents.FindRecent(key)->GetItem(), newest);
}

TEST_F(RecentsTest, ForgettingTheEntrysItemErasesItAndAnotherItemChangesIt) {
    const auto first = TextAt(m_bob, 10);
    const auto second = TextAt(m_bob, 20);
    m_recents.TakeItem(first);
    m_recents.TakeItem(second);
    const auto snapshot = Registered();
    // The entry holds the item of second 20, so forgetting the one of second 10 keeps the entry
    // and returns false, yet listeners hear of a change.
    EXPECT_FALSE(m_recents.ForgetItem(first));
    EXPECT_EQ(snapshot->calls, (Strings{"changed " + first->GetRecentId()}));
    // This is the item the entry holds, so the entry goes with it and the call returns true.
    EXPECT_TRUE(m_recents.ForgetItem(second));
    EXPECT_EQ(m_recents.FindRecent(second->GetRecentId()), nullptr);
}

TEST_F(RecentsTest, TheUnansweredCountFollowsTheModeAndDismissingAllAnswersEvery) {
    m_recents.TakeItem(TextAt(m_bob, 10));
    m_recents.TakeItem(TextAt(m_carol, 20));
    // The recent id of a text equals its contact's key, so contact keys can fill the set directly.
    m_recents.unanswered = {m_bob->GetKey(), m_carol->GetKey()};
    const auto snapshot = Registered();
    m_settings->SetUnansweredCallsMode(0);
    // Forced, so the count is told even if it equals the last one. Two keys are unanswered, but
    // mode 0 makes the result 0.
    m_recents.CountUnanswered(true);
    EXPECT_EQ(snapshot->GetUnansweredCount(), 0);
    m_settings->SetUnansweredCallsMode(1);
    // Not forced, but the count goes from 0 to 2, and that difference is enough for the snapshot
    // to be told.
    m_recents.CountUnanswered(false);
    EXPECT_EQ(snapshot->GetUnansweredCount(), 2);
    // Unchanged and not forced: nobody is told.
    snapshot->calls.clear();
    m_recents.CountUnanswered(false);
    EXPECT_TRUE(snapshot->calls.empty());
    m_recents.DismissAllUnanswered();
    EXPECT_EQ(m_recents.answered, (Strings{m_bob->GetKey(), m_carol->GetKey()}));
    // One call with the final count: it goes from 2 to 0 without a "count 1" for the contact
    // dismissed in between.
    EXPECT_EQ(snapshot->calls, (Strings{"count 0"}));
    EXPECT_EQ(m_recents.GetUnansweredCount(), 0);
}

TEST_F(RecentsTest, PublishSortsNewestFirstAndTwiceWithoutAChangeGivesNothing) {
    const auto snapshot = Registered();
    m_recents.TakeItem(TextAt(m_bob, 10));
    m_recents.TakeItem(TextAt(m_carol, 30));
    m_recents.TakeItem(TextAt(m_dave, 20));
    EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kStateAdded);
    // The times 30, 20 and 10 decide the order, not the order in which the items were taken.
    const Strings order{m_carol->GetKey(), m_dave->GetKey(), m_bob->GetKey()};
    EXPECT_EQ(Keys(*snapshot), order);
    // The first publication consumed the additions, so this one has nothing to apply and leaves
    // the published list alone.
    EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kNothing);
    EXPECT_EQ(Keys(*snapshot), order);
    // Bob's newer item moves his entry to the top on the next publication.
    m_recents.TakeItem(TextAt(m_bob, 40));
    EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kStateChanged);
    EXPECT_EQ(Keys(*snapshot), (Strings{m_bob->GetKey(), m_carol->GetKey(), m_dave->GetKey()}));
    EXPECT_EQ(snapshot->GetEntry(2)->GetKey(), m_dave->GetKey());
    // Three entries have the indexes 0 to 2. The index just past the end gives null and does not
    // read outside the list.
    EXPECT_EQ(snapshot->GetEntry(3), nullptr);
}

TEST_F(RecentsTest, EntriesOfEqualTimesKeepTheirOrder) {
    const auto snapshot = Registered();
    m_recents.TakeItem(TextAt(m_carol, 10));
    m_recents.TakeItem(TextAt(m_bob, 10));
    snapshot->Publish();
    // Dave arrives after a publication and still lands behind the two entries of the same time, so
    // the order of equals holds across publications and not just within one sort.
    m_recents.TakeItem(TextAt(m_dave, 10));
    snapshot->Publish();
    EXPECT_EQ(Keys(*snapshot), (Strings{m_carol->GetKey(), m_bob->GetKey(), m_dave->GetKey()}));
}

// Each case starts from a model of its own and a snapshot registered with it, whose registration is consumed.
struct SnapshotCase {
    const char* name;
    // Run between the publication that consumes the registration and the one that is checked.
    std::function<void(PlayedRecents& recents, NotingSnapshot& snapshot)> steps;
    // What Publish must return after the steps.
    int kind;
    std::vector<std::wstring> names;  // the entries' contacts, in the published order
    int resets;                       // the rebuilds the steps caused
};

TEST_F(RecentsTest, PublishingAppliesWhatWasGatheredSortedAndFiltered) {
    // Contacts without a full name, whose display name, the entry text here, is their name.
    std::map<std::wstring, std::shared_ptr<BUDDY_::CBuddy>> contacts;
    // Makes a contact once per name, so that later items and later cases reuse the same one.
    const auto contact = [&](const wchar_t* name) {
        auto& made = contacts[name];
        if (!made) {
            made = m_contacts.Make(name);
        }
        return made;
    };
    // Filled as items are made and read by the loop below to turn expected names into keys. A name
    // listed in a case must therefore have had an item made for it, or its expected key would be
    // empty.
    std::map<std::wstring, std::string> keys;
    const auto text = [&](const wchar_t* name, std::int64_t seconds) {
        auto item = TextAt(contact(name), seconds);
        keys[name] = item->GetRecentId();
        return item;
    };
    // A stored text whose time does not read: the item of time 0.
    const auto timeless = [&](const wchar_t* name) {
        auto item = std::make_shared<CTextMessageHistoryItem>();
        EXPECT_TRUE(
            item->FromJson(history_test::ParseJson(R"({"in":1,"id":"0123456789abcdef0123456789abcdea","from":")" +
                                                   WideToUtf8(name) + R"(","txt":"hi","type":"tm"})")));
        EXPECT_EQ(item->GetTime().value, 0u);
        keys[name] = item->GetRecentId();
        return item;
    };
    const std::vector<SnapshotCase> cases{
        {"a change, then an addition, adds and sorts all",
         [&](PlayedRecents& recents, NotingSnapshot&) {
             // Bob is already listed with time 10, so this is a change, and 40 puts him ahead of
             // carol's 30. Dave is new. With both kinds waiting, the publication reports the
             // addition.
             recents.TakeItem(text(L"bob", 40));
             recents.TakeItem(text(L"dave", 20));
         },
         CRecentSimpleSnapshot::kStateAdded,
         {L"bob", L"carol", L"dave"},
         0},
        {"an addition after a reset is rebuilt with the rest",
         [&](PlayedRecents& recents, NotingSnapshot&) {
             // The waiting reset outranks the addition that follows it. Dave must come out once,
             // at 20 between carol's 30 and bob's 10, and not a second time as an added entry.
             recents.NotifyListeners(IRecentAutoSnapshot::kReset, nullptr);
             recents.TakeItem(text(L"dave", 20));
         },
         CRecentSimpleSnapshot::kStateReset,
         {L"carol", L"dave", L"bob"},
         1},
        {"the same filter twice rebuilds once",
         [&](PlayedRecents&, NotingSnapshot& snapshot) {
             // Upper case finds "carol", so the match ignores case. The second call sets the
             // filter already in force and causes no further rebuild.
             snapshot.SetFilter(L"CAROL");
             snapshot.SetFilter(L"CAROL");
         },
         CRecentSimpleSnapshot::kStateReset,
         {L"carol"},
         1},
        {"a pattern matches the whole text",
         [&](PlayedRecents& recents, NotingSnapshot& snapshot) {
             // Bill's 50 would put him first, and "bill" begins with a b, but the pattern must fit
             // the text to its end, and only "bob" also ends with a b.
             recents.TakeItem(text(L"bill", 50));
             snapshot.SetFilter(L"b*b");
         },
         CRecentSimpleSnapshot::kStateReset,
         {L"bob"},
         1},
        {"an entry without a time sorts last",
         [&](PlayedRecents& recents, NotingSnapshot&) {
             // Dave has time 0 and is taken before erin. The times 30, 10 and 5 of the others all
             // count as newer, so he ends up last.
             recents.TakeItem(timeless(L"dave"));
             recents.TakeItem(text(L"erin", 5));
         },
         CRecentSimpleSnapshot::kStateAdded,
         {L"carol", L"bob", L"erin", L"dave"},
         0},
        {"an empty filter after a filter shows every entry again",
         [&](PlayedRecents&, NotingSnapshot& snapshot) {
             // Each call changes the filter and so rebuilds, which makes two resets, while the
             // single publication shows the outcome of the last one.
             snapshot.SetFilter(L"bob");
             snapshot.SetFilter(L"");
         },
         CRecentSimpleSnapshot::kStateReset,
         {L"carol", L"bob"},
         2},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedRecents recents(&m_client);
        // Each case begins with carol at 30 ahead of bob at 10; the times in the steps are chosen
        // around these two.
        recents.TakeItem(text(L"bob", 10));
        recents.TakeItem(text(L"carol", 30));
        const auto snapshot = std::make_shared<NotingSnapshot>();
        recents.AddRecentsListener(snapshot);
        snapshot->Publish();
        // Drops the "reset" of the registration, which must not count towards the resets a case
        // expects.
        snapshot->calls.clear();
        c.steps(recents, *snapshot);
        // Counted before Publish, so the number covers the calls caused by the steps alone.
        EXPECT_EQ(std::count(snapshot->calls.begin(), snapshot->calls.end(), "reset"), c.resets);
        EXPECT_EQ(snapshot->Publish(), c.kind);
        Strings expected;
        for (const std::wstring& name : c.names) {
            expected.push_back(keys[name]);
        }
        EXPECT_EQ(Keys(*snapshot), expected);
    }
}

// Whether a reader has changes waiting: a new snapshot, an addition and a change until published, never after.
TEST_F(RecentsTest, ChangesWaitForThePublicationThatConsumesThem) {
    CRecentSimpleSnapshot fresh;
    EXPECT_TRUE(fresh.HasChanges());
    fresh.Publish();
    EXPECT_FALSE(fresh.HasChanges());
    const auto snapshot = Registered();
    EXPECT_FALSE(snapshot->HasChanges());
    m_recents.TakeItem(TextAt(m_bob, 10));
    EXPECT_TRUE(snapshot->HasChanges());
    snapshot->Publish();
    EXPECT_FALSE(snapshot->HasChanges());
    m_recents.TakeItem(TextAt(m_bob, 20));
    EXPECT_TRUE(snapshot->HasChanges());
    snapshot->Publish();
    EXPECT_FALSE(snapshot->HasChanges());
}

TEST_F(RecentsTest, ANewSnapshotPublishesAnEmptyListAsAReset) {
    // Registered with no model, so a rebuild has nothing to read and the list is empty. The first
    // publication still reports a reset, because a new snapshot starts with one waiting.
    CRecentSimpleSnapshot snapshot;
    EXPECT_EQ(snapshot.Publish(), CRecentSimpleSnapshot::kStateReset);
    EXPECT_EQ(snapshot.GetCount(), 0u);
    EXPECT_EQ(snapshot.GetEntry(0), nullptr);
    EXPECT_EQ(snapshot.Publish(), CRecentSimpleSnapshot::kNothing);
}

TEST_F(RecentsTest, RemovingOneOfTwoListenersLeavesTheOtherNotified) {
    const auto first = Registered();
    const auto second = Registered();
    m_recents.RemoveRecentsListener(first);
    // Drops what the removal itself may have noted, so that the check below sees only calls caused
    // by the item taken next.
    first->calls.clear();
    m_recents.TakeItem(TextAt(m_bob, 10));
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls, (Strings{"added " + m_bob->GetKey()}));
    // The removed one rebuilt to nothing.
    first->Publish();
    EXPECT_EQ(first->GetCount(), 0u);
}

TEST_F(RecentsTest, AListenerThatWentIsSkipped) {
    auto gone = Registered();
    const auto kept = Registered();
    // Lets go of the test's only pointer without unregistering, so the model must cope with a
    // listener that no longer exists while it still reaches the next one.
    gone.reset();
    m_recents.TakeItem(TextAt(m_bob, 10));
    EXPECT_EQ(kept->calls, (Strings{"added " + m_bob->GetKey()}));
}

TEST_F(RecentsTest, TheModelsEndDetachesItsListeners) {
    // Made outside the block so that it outlives the model, whose end must leave the snapshot
    // without a pointer back to it.
    const auto snapshot = std::make_shared<NotingSnapshot>();
    {
        PlayedRecents recents(&m_client);
        recents.TakeItem(TextAt(m_bob, 10));
        recents.AddRecentsListener(snapshot);
        EXPECT_EQ(snapshot->Publish(), CRecentSimpleSnapshot::kStateReset);
        EXPECT_EQ(snapshot->GetCount(), 1u);
    }
    // A rebuild after the model went reads nothing of it.
    snapshot->OnRecentsReset();
    snapshot->Publish();
    EXPECT_EQ(snapshot->GetCount(), 0u);
}

}  // namespace
