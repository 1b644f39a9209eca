/*
 * Checks the queue of received call alerts, the alerts themselves and their link to history
 * records. The queue keeps two views that can differ: the list, newest received first, and the
 * latest alert of a contact, which decides whether a new alert is a repeat. Most queue rules are
 * tables of steps that one parameterized test replays on a fresh queue, comparing both views and
 * the pending state at the end. The last test runs adding threads against a reader to exercise the
 * locking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "history/CCallAlertHistoryItem.h"

namespace test {
namespace {

// FILETIME counts in units of 100 ns, so a second is 10,000,000 of them.
constexpr std::uint64_t kSecond = 10000000;
constexpr std::uint64_t kStart = 134000000000000000ULL;

// Turns the small second numbers of the cases into times: At(60) lies 600,000,000 units after
// At(0).
plat::FILETIME At(int seconds) {
    return {kStart + static_cast<std::uint64_t>(seconds) * kSecond};
}

class CallAlertQueueTest : public ::testing::Test {
protected:
    // Sent and received time are the same here, and id, level and server ids are fixed, so cases
    // differ only in contact, text, time and showings. The result is null when the queue drops the
    // alert.
    std::shared_ptr<CAlert> Add(const std::shared_ptr<BUDDY_::CItem>& contact, const std::wstring& text, int seconds,
                                int maxShowings = 2) {
        return m_queue.Add(contact, L"", text, 7, At(seconds), At(seconds), 1, maxShowings, "e", "u", "");
    }

    std::vector<std::wstring> Listed() const {
        std::vector<std::wstring> texts;
        // GetAt answers null past the end, which ends the loop without asking for the count.
        for (int i = 0; const auto alert = m_queue.GetAt(i); ++i) {
            texts.push_back(alert->GetContact()->GetName() + L":" + alert->GetText());
        }
        return texts;
    }

    // Declared before the contacts, because members are initialised in this order and both
    // contacts take the lock.
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CItem> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    std::shared_ptr<BUDDY_::CItem> m_carol = std::make_shared<BUDDY_::CBuddy>(L"carol", m_lock);
    CCallAlertQueue m_queue;
};

// One step of a case: an alert added by bob or carol (`stored` what Add must answer), showings used up, bob's latest
// alert removed, bob's latest forgotten, bob's alerts removed, or an alert without a contact.
struct Step {
    enum Kind { kAdd, kTick, kRemoveLatest, kRemoveContact, kRemoveContacts, kAddWithoutContact } kind;
    const wchar_t* who = L"bob";
    const wchar_t* text = L"";
    int seconds = 0;
    // Read by kAdd alone, as `times` below is read by kTick alone.
    bool stored = true;
    int times = 1;
};

struct QueueCase {
    const char* name;
    // How often an added alert may be shown; -1 sets no limit.
    int maxShowings;
    std::vector<Step> steps;
    // The whole list at the end, in order, as "contact:text".
    std::vector<std::wstring> listed;
    // Bob's latest alert: its text and received second, or none.
    const wchar_t* bobsLatest;
    int bobsLatestSeconds;
    // Whether some alert in the queue still has showings left, whoever sent it.
    bool pending;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.name;
}

Step AddBy(const wchar_t* who, const wchar_t* text, int seconds, bool stored = true) {
    return {Step::kAdd, who, text, seconds, stored};
}

// Contact, text and time only fill the places before `times`; a tick acts on the whole queue.
Step Ticks(int times) {
    return {Step::kTick, L"", L"", 0, true, times};
}

Step Do(Step::Kind kind) {
    return {kind};
}

// Joins the queue fixture with the parameter, so every case starts with an empty queue and new
// contacts.
class CallAlertQueueCases : public CallAlertQueueTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(CallAlertQueueCases, KeepsTheAlertsByItsRules) {
    const QueueCase& c = GetParam();
    for (const Step& step : c.steps) {
        // Compared as a string, since `who` is a pointer and == on it would compare addresses.
        const auto& contact = std::wstring(step.who) == L"carol" ? m_carol : m_bob;
        switch (step.kind) {
            case Step::kAdd:
                EXPECT_EQ(Add(contact, step.text, step.seconds, c.maxShowings) != nullptr, step.stored)
                    << step.text << " at " << step.seconds;
                break;
            case Step::kTick:
                for (int i = 0; i < step.times; ++i) {
                    m_queue.Tick();
                }
                break;
            case Step::kRemoveLatest:
                // Removes whatever the queue holds as bob's latest, so the case also shows which
                // alert takes that place afterwards.
                EXPECT_TRUE(m_queue.Remove(m_queue.FindByContact(m_bob)));
                break;
            case Step::kRemoveContact:
                m_queue.RemoveContact(m_bob);
                break;
            case Step::kRemoveContacts:
                // The null entry checks that a list with an empty contact is accepted and the rest
                // of it still handled.
                m_queue.RemoveContacts({m_bob, nullptr});
                break;
            case Step::kAddWithoutContact:
                EXPECT_FALSE(m_queue.Add(nullptr, L"", L"x", 1, At(0), At(0), 1, 1, "", "", ""));
                break;
        }
    }
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(m_queue.GetCount(), static_cast<int>(c.listed.size()));
    const auto latest = m_queue.FindByContact(m_bob);
    // Stops the case on a mismatch, because the text comparison below needs a bobsLatest that is
    // not null.
    ASSERT_EQ(latest != nullptr, c.bobsLatest != nullptr);
    if (latest) {
        EXPECT_EQ(latest->GetText(), c.bobsLatest);
        EXPECT_EQ(latest->GetReceivedTime().value, At(c.bobsLatestSeconds).value);
    }
    EXPECT_EQ(m_queue.GetFirstPending() != nullptr, c.pending);
}

// A repeat of the contact's latest text is dropped while that alert is pending or less than a
// minute old. With its single showing used up, a repeat at second 59 is dropped, while one at
// second 60 replaces the old alert and is pending again. RemoveContact only forgets the latest
// alert, so the list stays as it was and the same text 5 seconds later is stored. RemoveContacts
// takes the alerts out of the list as well. The case names become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallAlertQueueCases,
    ::testing::Values(
        QueueCase{"SameTextWithinAMinuteLeavesOne",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"bob", L"call me", 30, false)},
                  {L"bob:call me"},
                  L"call me",
                  0,
                  true},
        QueueCase{"SameTextWhilePendingIsDroppedEvenAfterAMinute",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"bob", L"call me", 120, false)},
                  {L"bob:call me"},
                  L"call me",
                  0,
                  true},
        QueueCase{"ShownOutButWithinAMinuteIsDropped",
                  1,
                  {AddBy(L"bob", L"call me", 0), Ticks(1), AddBy(L"bob", L"call me", 59, false)},
                  {L"bob:call me"},
                  L"call me",
                  0,
                  false},
        QueueCase{"ShownOutAndAMinuteLaterReplacesIt",
                  1,
                  {AddBy(L"bob", L"call me", 0), Ticks(1), AddBy(L"bob", L"call me", 60)},
                  {L"bob:call me"},
                  L"call me",
                  60,
                  true},
        QueueCase{"TwoTextsAreBothListedAndTheLaterIsTheContacts",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"bob", L"urgent", 10)},
                  {L"bob:urgent", L"bob:call me"},
                  L"urgent",
                  10,
                  true},
        QueueCase{"WithoutALimitAnAlertStaysPendingThroughAHundredShowings",
                  -1,
                  {AddBy(L"bob", L"call me", 0), Ticks(100)},
                  {L"bob:call me"},
                  L"call me",
                  0,
                  true},
        QueueCase{
            "ShowingsRunOut", 3, {AddBy(L"bob", L"call me", 0), Ticks(3)}, {L"bob:call me"}, L"call me", 0, false},
        QueueCase{"RemovingTheLatestMakesTheNextNewestTheContacts",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"carol", L"hi", 5), AddBy(L"bob", L"urgent", 10),
                   Do(Step::kRemoveLatest)},
                  {L"carol:hi", L"bob:call me"},
                  L"call me",
                  0,
                  true},
        QueueCase{"RemovingTheOnlyAlertLeavesTheContactNone",
                  2,
                  {AddBy(L"bob", L"call me", 0), Do(Step::kRemoveLatest)},
                  {},
                  nullptr,
                  0,
                  false},
        QueueCase{"RemoveContactKeepsTheCount",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"bob", L"urgent", 10), Do(Step::kRemoveContact)},
                  {L"bob:urgent", L"bob:call me"},
                  nullptr,
                  0,
                  true},
        QueueCase{"AfterRemoveContactTheSameTextIsNoRepeat",
                  2,
                  {AddBy(L"bob", L"call me", 0), Do(Step::kRemoveContact), AddBy(L"bob", L"call me", 5)},
                  {L"bob:call me"},
                  L"call me",
                  5,
                  true},
        QueueCase{"RemoveContactsTakesEveryAlertOfTheListedOnly",
                  2,
                  {AddBy(L"bob", L"call me", 0), AddBy(L"carol", L"hi", 5), AddBy(L"bob", L"urgent", 10),
                   Do(Step::kRemoveContacts)},
                  {L"carol:hi"},
                  nullptr,
                  0,
                  true},
        QueueCase{"SameReceivedTimeKeepsBothInOrderOfArrival",
                  2,
                  {AddBy(L"bob", L"call me", 5), AddBy(L"carol", L"call me", 5)},
                  {L"bob:call me", L"carol:call me"},
                  L"call me",
                  5,
                  true},
        QueueCase{"AnEarlierReceivedAlertIsListedAfterTheNewer",
                  2,
                  {AddBy(L"carol", L"hi", 20), AddBy(L"bob", L"call me", 10)},
                  {L"carol:hi", L"bob:call me"},
                  L"call me",
                  10,
                  true},
        QueueCase{"WithoutAContactNothingIsStored", 2, {Do(Step::kAddWithoutContact)}, {}, nullptr, 0, false}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(CallAlertQueueTest, ReadsOutsideTheListAnswerNoneAndClearEmptiesIt) {
    Add(m_bob, L"call me", 0);
    EXPECT_EQ(m_queue.GetAt(-1), nullptr);
    // With one alert stored, 1 is the first index past the end.
    EXPECT_EQ(m_queue.GetAt(1), nullptr);
    EXPECT_EQ(m_queue.GetFirst(), m_queue.GetAt(0));
    EXPECT_FALSE(m_queue.Remove(nullptr));
    m_queue.Clear();
    EXPECT_EQ(m_queue.GetCount(), 0);
    EXPECT_EQ(m_queue.GetFirst(), nullptr);
    EXPECT_EQ(m_queue.FindByContact(m_bob), nullptr);
}

TEST_F(CallAlertQueueTest, AnAlertKeepsItsFieldsAndAShowingNeverTakesItBelowZeroOrOffMinusOne) {
    // The arguments after the text are id, sent time, received time, level, showings, external id,
    // unique server id and emergency id; sent and received differ here so that a swap would show.
    const auto alert = m_queue.Add(m_bob, L"", L"call me", -1, At(3), At(4), 2, 1, "e1", "u1", "em1");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetId(), -1);
    EXPECT_EQ(alert->GetSentTime().value, At(3).value);
    EXPECT_EQ(alert->GetReceivedTime().value, At(4).value);
    EXPECT_EQ(alert->GetLevel(), 2);
    EXPECT_TRUE(alert->IsIncoming());
    EXPECT_EQ(alert->GetEmergencyId(), "em1");
    alert->UseShowing();
    // The one showing is already used, so this second use must leave the count at 0.
    alert->UseShowing();
    EXPECT_EQ(alert->GetRemainingShowings(), 0);
    const auto unlimited = Add(m_carol, L"hi", 0, -1);
    // For an alert without a limit, -1 is a marker and not a count, so a showing must not lower it
    // to -2.
    unlimited->UseShowing();
    EXPECT_EQ(unlimited->GetRemainingShowings(), -1);
}

struct CaptionCase {
    const char* name;
    // True puts the alert in the channel "Dispatch", false makes it a direct one from bob.
    bool channel;
    const wchar_t* author;
    const wchar_t* fullName;
    // Whether the alert carries details of another network, named "Acme" in the test.
    bool link;
    const wchar_t* format;
    const wchar_t* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << c.name;
}

class CallAlertCaptionCases : public CallAlertQueueTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CallAlertCaptionCases, NamesTheSender) {
    const CaptionCase& c = GetParam();
    const std::shared_ptr<BUDDY_::CItem> contact =
        c.channel ? std::shared_ptr<BUDDY_::CItem>(std::make_shared<BUDDY_::CChannel>(L"Dispatch", 0, m_lock)) : m_bob;
    const auto alert = m_queue.Add(contact, c.author, L"call me", 1, At(0), At(0), 1, 1, "", "", "");
    ASSERT_TRUE(alert);
    // Full name and link are set after the alert is stored, so the caption has to be built from
    // the fields as they are when FormatCaption runs.
    alert->SetAuthorFullName(c.fullName);
    if (c.link) {
        alert->SetAuthorLink(std::make_shared<CCrosslinkMsgDetails>(L"orig", "l1", L"Acme", ""));
    }
    EXPECT_EQ(alert->FormatCaption(c.format), c.caption);
}

// The caption is built up in steps: a contact's alert gives its name, a channel's gives "dave >
// Dispatch", a full name takes the place of the author, and a link adds the network, as in "Dave D
// @ Acme > Dispatch". Only the first $s is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallAlertCaptionCases,
    ::testing::Values(
        CaptionCase{"AContactsAlert", false, L"", L"", false, L"Alert from $s", L"Alert from bob"},
        CaptionCase{"OnlyTheFirstPlaceholder", false, L"", L"", false, L"$s and $s", L"bob and $s"},
        CaptionCase{"WithoutPlaceholder", false, L"", L"", false, L"Alert", L"Alert"},
        CaptionCase{"AChannelAuthor", true, L"dave", L"", false, L"$s", L"dave > Dispatch"},
        CaptionCase{"AChannelAuthorsFullName", true, L"dave", L"Dave D", false, L"$s", L"Dave D > Dispatch"},
        CaptionCase{"AnotherNetworksAuthor", true, L"dave", L"Dave D", true, L"$s", L"Dave D @ Acme > Dispatch"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST_F(CallAlertQueueTest, AnAlertWithoutAContactCaptionsNothing) {
    CAlert::Fields fields;
    fields.text = L"x";
    // Built directly from its fields, because the queue stores no alert without a contact. The
    // placeholder then stays in the text.
    const CAlert alert(fields);
    EXPECT_EQ(alert.FormatCaption(L"from $s"), L"from $s");
}

TEST_F(CallAlertQueueTest, TheHistoryRecordIsLinkedWeaklyAndCountsAsReadOnceTheAlertIsGone) {
    auto alert = m_queue.Add(m_bob, L"", L"call me", 1, At(0), At(0), 1, 1, "e1", "u1", "em1");
    const auto link = std::make_shared<CCrosslinkMsgDetails>(L"orig", "l1", L"Acme", "");
    alert->SetAuthorLink(link);
    ReceivedCallAlert received;
    received.contact = m_bob;
    received.text = L"call me";
    // The record takes its ids and crosslink details from the alert, so the link has to be set on
    // the alert beforehand.
    auto record = std::make_shared<CCallAlertHistoryItem>(received, alert);
    // The record already knows the alert; this call gives the alert its way back to the record.
    alert->LinkHistoryItem(record);
    EXPECT_EQ(record->GetExternalId(), "e1");
    EXPECT_EQ(record->GetUniqueServerId(), "u1");
    EXPECT_EQ(record->GetEmergencyId(), "em1");
    EXPECT_EQ(record->GetCrosslinkDetails(), link);
    EXPECT_EQ(alert->GetHistoryItem(), record);
    EXPECT_FALSE(record->IsRead());

    alert->MarkHistoryItemRead();
    EXPECT_TRUE(record->IsRead());
    // The flag is cleared again so that the next true can come only from the alert being gone.
    record->SetRead(false);
    // The queue and the local pointer both own the alert, and both must let go before the record's
    // weak link expires.
    m_queue.Remove(alert);
    alert.reset();
    EXPECT_TRUE(record->IsRead()) << "the alert is gone";

    const auto later = Add(m_carol, L"hi", 0);
    record.reset();
    // No record was linked to this alert, so the getter answers null and MarkHistoryItemRead has
    // nothing to mark.
    EXPECT_EQ(later->GetHistoryItem(), nullptr);
    later->MarkHistoryItemRead();
}

// Eight receiving threads add while the UI thread pages through the list and reads the contacts' latest alerts; the
// thread sanitizer build checks the locking.
TEST_F(CallAlertQueueTest, EightThreadsAddWhileTheUiThreadPages) {
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    std::vector<std::shared_ptr<BUDDY_::CItem>> senders;
    // A sender for each thread keeps the repeat rule from comparing alerts of different threads.
    for (int t = 0; t < kThreads; ++t) {
        senders.push_back(std::make_shared<BUDDY_::CBuddy>(L"sender" + std::to_wstring(t), m_lock));
    }
    std::atomic<int> done = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, because the loop goes on changing `t` while the thread
        // runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The texts of a sender all differ, so no alert is a repeat and every Add must
                // succeed. The seconds 0 to 4 come round again and again, which makes the threads
                // insert in the middle of the list and at equal times. The -1 keeps the ticks
                // below from using the alerts up.
                EXPECT_TRUE(Add(senders[static_cast<std::size_t>(t)], L"text " + std::to_wstring(i), i % 5, -1));
            }
            // Raised only after the thread's last Add, so the reading loop runs for as long as
            // some thread may still add.
            ++done;
        });
    }
    while (done < kThreads) {
        // The list can shift between two reads, so the loop checks only what holds for a single
        // alert and leaves order and count for after the join.
        for (int i = 0; const auto alert = m_queue.GetAt(i); ++i) {
            EXPECT_FALSE(alert->GetText().empty());
        }
        for (const auto& sender : senders) {
            if (const auto latest = m_queue.FindByContact(sender)) {
                EXPECT_EQ(latest->GetContact(), sender);
            }
        }
        m_queue.Tick();
    }
    // Joined before the final checks, which need a queue that no longer changes.
    for (auto& thread : threads) {
        thread.join();
    }
    // 8 threads with 40 alerts each make 320, so none was lost or dropped.
    ASSERT_EQ(m_queue.GetCount(), kThreads * kEach);
    for (int i = 1; i < m_queue.GetCount(); ++i) {
        // Equal times are allowed: each of the five seconds is shared by 64 alerts, 8 from each
        // thread.
        EXPECT_GE(m_queue.GetAt(i - 1)->GetReceivedTime().value, m_queue.GetAt(i)->GetReceivedTime().value);
    }
    // Without a limit on showings, the ticks of the reading loop must have left alerts pending.
    EXPECT_TRUE(m_queue.GetFirstPending());
}

}  // namespace
}  // namespace test
