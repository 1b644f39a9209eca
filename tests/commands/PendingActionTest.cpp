/*
 * Runs CPendingActionManager against the scripted local service and checks how long a list change
 * made ahead of the server lasts until an echo confirms it or it is undone. MakeManager puts a
 * ThenRecord around the callback of each request the manager makes, so a test sees the request's
 * end in Completions() and can delay its arrival at the manager. Time is the fixture's clock: Tick
 * moves it and then calls OnTimer, and both are needed, because deadlines are looked at on one
 * timer call in seven. The tests then compare clock ticks with a window of 40 to 47 seconds after
 * the request's end.
 */
#include <gtest/gtest.h>

#include <json/reader.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "commands/PendingActionServices.h"
#include "contacts/CGroup.h"
#include "contacts/CPendingActionManager.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"
#include "tests/commands/CommandTest.h"

namespace {

using test::ServiceMessage;

// The popup for a failed removal carries no name, unlike the one for a failed insertion, so the
// tests can tell removals apart by count alone.
constexpr const wchar_t* kRemoveFailed = L"Failed to remove contact";

// The user's additions and removals against the local service, with the requests the controller wires. Every end of
// a request is recorded after the action heard of it, so that a recorded success has armed the action's deadline.
class PendingActionTest : public test::CommandTest {
protected:
    // With version 2 a removal goes out as remove_contact and stays pending. The test of the older
    // way sets the answer to 1 after this has run.
    PendingActionTest() {
        m_client.SetResult("GetDispatcher", m_runner.Runner());
        m_client.SetResult("GetProtocolVersion", 2);
    }

    // The action's completion callback, then the test's; while the test holds the ends, the action hears of its
    // request's end only when the test releases it.
    class ThenRecord : public IConsequence {
    public:
        ThenRecord(PendingActionTest& test, std::unique_ptr<IConsequence> action)
            : m_test(test), m_action(std::move(action)), m_record(test.Record()) {}

        // While ends are held, the action is moved into m_heldEnds, which leaves m_action null and
        // skips the direct call below. The record is made in both cases, so WaitForCompletions
        // returns even though the manager has heard nothing yet.
        void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override {
            {
                std::lock_guard lock(m_test.m_heldMutex);
                if (m_test.m_holdEnds) {
                    m_test.m_heldEnds.push_back({std::move(m_action), job, code});
                }
            }
            // The mutex is free again here, so an action that leads to another end being reported
            // on this thread can enter Invoke without a deadlock.
            if (m_action) {
                m_action->Invoke(job, code);
            }
            m_record->Invoke(job, code);
        }

    private:
        PendingActionTest& m_test;
        std::unique_ptr<IConsequence> m_action;
        std::unique_ptr<IConsequence> m_record;
    };

    // Everything a late call of the action needs; the shared pointer keeps the job alive until the
    // release.
    struct HeldEnd {
        std::unique_ptr<IConsequence> action;
        std::shared_ptr<CNetworkJob> job;
        int code;
    };

    void HoldEnds() {
        std::lock_guard lock(m_heldMutex);
        m_holdEnds = true;
    }
    // The held ends reach their actions now.
    void ReleaseEnds() {
        // The ends are swapped out under the lock and invoked outside it. Clearing m_holdEnds in
        // the same locked step means that an end arriving meanwhile is either in this batch or
        // goes straight to its action, so none is left behind.
        std::vector<HeldEnd> held;
        {
            std::lock_guard lock(m_heldMutex);
            m_holdEnds = false;
            held.swap(m_heldEnds);
        }
        for (HeldEnd& end : held) {
            end.action->Invoke(end.job, end.code);
        }
    }

    std::unique_ptr<IConsequence> Then(std::unique_ptr<IConsequence> action) {
        return std::make_unique<ThenRecord>(*this, std::move(action));
    }

    // Starts from the services that PendingActionServices builds and replaces the three makers
    // with wrappers that differ in the callback alone, so the requests themselves stay the real
    // ones. A new manager also starts its count of timer calls afresh, which the tests that depend
    // on the phase of that count rely on.
    std::shared_ptr<CPendingActionManager> MakeManager() {
        auto services = commands::PendingActionServices(&m_client);
        // The capture copies the original maker before the assignment replaces it; a call through
        // the member would reach this wrapper again.
        services.makeAddContact = [this, add = services.makeAddContact](const std::wstring& name,
                                                                        const std::wstring& invitation,
                                                                        std::unique_ptr<IConsequence> callback) {
            return add(name, invitation, Then(std::move(callback)));
        };
        services.makeAddChannel = [this, add = services.makeAddChannel](const std::wstring& name,
                                                                        const std::string& hash,
                                                                        std::unique_ptr<IConsequence> callback) {
            return add(name, hash, Then(std::move(callback)));
        };
        services.makeRemoveContact = [this, remove = services.makeRemoveContact](
                                         bool channel, const std::wstring& name,
                                         std::unique_ptr<IConsequence> callback) {
            return remove(channel, name, Then(std::move(callback)));
        };
        return std::make_shared<CPendingActionManager>(&m_client, std::move(services));
    }

    // The contacts window puts the picked contact into the list and asks the manager to add it.
    void Insert(const std::wstring& name) {
        const auto contact = m_list->NewBuddy(name);
        m_list->AddItem(contact);
        m_optimist->InsertContact(contact);
    }
    // Inserts and waits for the request's end; its completion.
    test::Completion InsertAndWait(const std::wstring& name) {
        // Counted before the insertion, so that a request ending at once is still noticed. The
        // newest completion is taken as this insertion's, which holds as long as no other request
        // is under way; on a timeout the result is a default Completion and the EXPECT has already
        // failed the test.
        const std::size_t before = Completions().size();
        Insert(name);
        EXPECT_TRUE(WaitForCompletions(before + 1));
        const auto completions = Completions();
        return completions.size() > before ? completions.back() : test::Completion{};
    }

    void Echo(const std::string& json) {
        Json::Value command;
        // A failed ASSERT leaves Echo but not the test that called it; the text is printed so that
        // the bad case can be found.
        ASSERT_TRUE(Json::Reader().parse(json, command)) << json;
        m_optimist->ApplyServerCommand(BUDDY_::ContactEditCommand(command));
    }

    // The controller's one-second timer: `seconds` ticks, each a second later.
    void Tick(int seconds = 1) {
        for (int i = 0; i < seconds; ++i) {
            // The clock moves before the timer call, so a check made in this tick already sees the
            // new time.
            AdvanceBy(1000);
            m_optimist->OnTimer();
        }
    }
    // Ticks until `done` holds, at most `limit` seconds; the time on the clock then.
    std::uint64_t TickUntil(const std::function<bool()>& done, int limit = 120) {
        // The condition is tested before each tick, so the time returned is that of the tick which
        // made it true, to the second. When the limit runs out the EXPECT fails and the current
        // time is returned all the same.
        for (int i = 0; i < limit && !done(); ++i) {
            Tick();
        }
        EXPECT_TRUE(done());
        return Now();
    }

    bool Listed(const std::wstring& name) { return m_list->ContainsBuddy(name); }
    // Counts over the whole journal of the client, so the numbers add up over a test and are not
    // reset by a new manager.
    std::size_t Popups(const std::wstring& text) {
        std::size_t count = 0;
        const auto journal = m_client.Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            // The name is compared first, so the arguments are read as an int and a string for
            // this call alone.
            if (journal[i] == "ShowContactNotification" &&
                m_client.ArgsAt<int, std::wstring>(i) == std::make_tuple(4, text)) {
                ++count;
            }
        }
        return count;
    }

    // Guards m_holdEnds and m_heldEnds, which the test and the ends of requests both touch.
    std::mutex m_heldMutex;
    bool m_holdEnds = false;
    std::vector<HeldEnd> m_heldEnds;
    // Initialised after the members above and before the constructor's body, so the manager is
    // made before the client has its answers for GetDispatcher and GetProtocolVersion. Being
    // declared last, it is released before the held ends and their mutex.
    std::shared_ptr<CPendingActionManager> m_optimist = MakeManager();
};

TEST_F(PendingActionTest, AnUnansweredActionIsUndoneBetween40And47SecondsAfterItsRequestSucceeded) {
    StartSession();
    std::vector<std::uint64_t> waits;
    // Each phase of the timer's count against the request's end.
    for (int phase = 0; phase < 7; ++phase) {
        SCOPED_TRACE(phase);
        m_optimist = MakeManager();
        // These calls move the count without moving the clock. With a check on every seventh call,
        // phase 0 meets its first check past 40 seconds on tick 42, since 6 times 7 is 42, and
        // phase 3 on tick 46, since 7 times 7 less 3 is 46.
        for (int i = 0; i < phase; ++i) {
            m_optimist->OnTimer();
        }
        const test::Completion completion = InsertAndWait(L"bob");
        ASSERT_EQ(completion.code, 0);
        ASSERT_TRUE(Listed(L"bob"));
        const std::uint64_t reverted = TickUntil([&] { return !Listed(L"bob"); });
        EXPECT_GE(reverted - completion.tick, 40000u);
        EXPECT_LE(reverted - completion.tick, 47000u);
        waits.push_back(reverted - completion.tick);
        EXPECT_EQ(m_optimist->GetPendingCount(), 0u);
        // The journal still holds the popups of the earlier phases, hence phase + 1.
        EXPECT_EQ(Popups(L"Failed to insert new contact bob"), static_cast<std::size_t>(phase) + 1);
    }
    // Every phase gives its own wait, the shortest and the longest included.
    EXPECT_EQ(std::set<std::uint64_t>(waits.begin(), waits.end()).size(), 7u);
    EXPECT_EQ(Requests("add_contact").size(), 7u);
    EXPECT_EQ(Requests("add_contact").back().body, R"({"command":"add_contact","name":"bob"})");
}

TEST_F(PendingActionTest, TwoIdenticalInsertionsAreEndedOneByOneEchoTheOlderFirst) {
    StartSession();
    const test::Completion older = InsertAndWait(L"bob");
    // Ten seconds are more than the seven-second width of the window, so the undo time shows which
    // of the two insertions was left.
    Tick(10);
    const test::Completion newer = InsertAndWait(L"bob");
    ASSERT_EQ(m_optimist->GetPendingCount(), 2u);
    Echo(R"({"command":"add_contact","name":"bob","clts":3})");
    EXPECT_EQ(m_optimist->GetPendingCount(), 1u);
    EXPECT_EQ(m_list->GetListTimestamp(), 3);
    // What is left is undone on the newer one's time.
    const std::uint64_t reverted = TickUntil([&] { return !Listed(L"bob"); });
    EXPECT_GE(reverted - newer.tick, 40000u);
    EXPECT_LE(reverted - newer.tick, 47000u);
    // The newer one is undone at least 50 seconds after the older one's end. Had the echo ended
    // the newer one instead, bob would have gone within 47 seconds of it.
    EXPECT_GT(reverted - older.tick, 47000u);
    EXPECT_EQ(Popups(L"Failed to insert new contact bob"), 1u);
    // An echo is never applied as an edit of its own.
    EXPECT_EQ(m_client.Calls("CheckUnknownContact"), 0u);
}

// Case and surrounding blanks in the name do not matter, while the command, the whole name and the
// kind must agree. A channel may be marked by "channel":true or by "item":"channel"; an echo with
// neither stands for a contact.
TEST_F(PendingActionTest, AnEchoMatchesByKindCommandAndNameIgnoringCase) {
    StartSession();
    const struct {
        bool channel;
        const char* echo;
        bool matches;
    } cases[] = {
        {false, R"({"command":"add_contact","name":"BOB"})", true},
        {false, R"({"command":"add_contact","name":" Bob "})", true},
        {false, R"({"command":"add_contact","name":"bob","channel":true})", false},
        {false, R"({"command":"remove_contact","name":"bob"})", false},
        {false, R"({"command":"add_contact","name":"bobby"})", false},
        {true, R"({"command":"add_contact","name":"NEWS","item":"channel"})", true},
        {true, R"({"command":"add_contact","name":"news"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echo);
        // A manager per case, so that an action left by an echo that did not match does not count
        // in the next one.
        m_optimist = MakeManager();
        const std::size_t before = Completions().size();
        if (c.channel) {
            m_optimist->InsertContact(m_news);
        } else {
            Insert(L"bob");
        }
        ASSERT_TRUE(WaitForCompletions(before + 1));
        Echo(c.echo);
        EXPECT_EQ(m_optimist->GetPendingCount(), c.matches ? 0u : 1u);
    }
    // The last case inserts the channel, whose request carries a "channel" member that a contact's
    // request leaves out.
    EXPECT_EQ(Requests("add_contact").back().body, R"({"command":"add_contact","name":"news","channel":true})");
}

TEST_F(PendingActionTest, OnlyOneExpiredActionIsUndonePerCheckTheOldestFirst) {
    StartSession();
    for (const wchar_t* name : {L"bob", L"carol", L"dave"}) {
        InsertAndWait(name);
    }
    // One jump without a timer call puts all three past their deadlines while the count still
    // stands at zero.
    AdvanceBy(41000);
    const std::vector<std::wstring> names = {L"bob", L"carol", L"dave"};
    for (std::size_t check = 0; check < names.size(); ++check) {
        // The clock stands still in this loop, so it is the count of calls alone that holds the
        // undo back until the seventh.
        for (int call = 0; call < 6; ++call) {
            m_optimist->OnTimer();
        }
        EXPECT_TRUE(Listed(names[check]));
        m_optimist->OnTimer();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // After check 0 bob is gone while carol and dave are still listed, and two actions are
            // pending.
            EXPECT_EQ(Listed(names[i]), i > check) << check << " " << i;
        }
        EXPECT_EQ(m_optimist->GetPendingCount(), names.size() - check - 1);
    }
    EXPECT_EQ(m_client.Journal({"ShowContactNotification"}).size(), 3u);
    EXPECT_EQ(Popups(L"Failed to insert new contact dave"), 1u);
}

TEST_F(PendingActionTest, AnActionWhoseRequestHasNotEndedIsNeverUndoneByTheTimer) {
    StartSession();
    HoldEnds();
    // Returns although the action has heard nothing, because ThenRecord records held ends too.
    InsertAndWait(L"bob");
    // More than twice the longest wait, so a deadline counted from the insertion would have shown
    // by now.
    Tick(100);
    EXPECT_TRUE(Listed(L"bob"));
    EXPECT_EQ(m_optimist->GetPendingCount(), 1u);
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 0u);
    // The deadline is armed when the action hears of the end, so the wait is measured from the
    // release and not from the recorded completion.
    const std::uint64_t ended = Now();
    ReleaseEnds();
    const std::uint64_t reverted = TickUntil([&] { return !Listed(L"bob"); });
    EXPECT_GE(reverted - ended, 40000u);
    EXPECT_LE(reverted - ended, 47000u);
    EXPECT_EQ(Popups(L"Failed to insert new contact bob"), 1u);
}

TEST_F(PendingActionTest, AFailedRequestUndoesTheChangeAtOnceAndACancelledOneLeavesIt) {
    StartSession();
    m_commands.SetReply("add_contact", R"({"status":"no permission"})");
    EXPECT_EQ(InsertAndWait(L"bob").code, 25);
    EXPECT_FALSE(Listed(L"bob"));
    EXPECT_EQ(Popups(L"Failed to insert new contact bob"), 1u);

    m_commands.SetReply("remove_contact", R"({"status":"not found"})");
    const auto carol = m_list->NewBuddy(L"carol");
    m_list->AddItem(carol);
    m_optimist->RemoveContact(carol);
    // The item leaves the list inside RemoveContact, before the service has answered; the failed
    // reply then puts it back.
    EXPECT_FALSE(Listed(L"carol"));
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(Completions().back().code, 22);
    EXPECT_TRUE(Listed(L"carol"));
    EXPECT_EQ(Popups(kRemoveFailed), 1u);

    // Signing out cancels what the runner holds: the action is dropped as it is.
    m_commands.StaySilent("add_contact");
    Insert(L"dave");
    // The second add_contact, after bob's, must have reached the service before the cancel, so
    // that there is a request in flight to be cancelled.
    ASSERT_TRUE(WaitForLink([&] { return Requests("add_contact").size() == 2; }));
    // CancelAll runs on a thread of its own while this one keeps the clock going until it has
    // returned.
    auto cancel = test::CallOnLayerThread([this] { return m_runner.Runner()->CancelAll(); });
    ASSERT_TRUE(test::RunUntilReturned(*m_clock, cancel));
    ASSERT_TRUE(WaitForCompletions(3));
    EXPECT_EQ(Completions().back().code, 36);
    EXPECT_TRUE(Listed(L"dave"));
    EXPECT_EQ(m_optimist->GetPendingCount(), 0u);
    // The two popups are those of bob and carol; the cancelled request adds none.
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 2u);
}

TEST_F(PendingActionTest, ARemovalWithoutEchoPutsTheItemBackAndSaysSo) {
    StartSession();
    const auto bob = m_list->NewBuddy(L"bob");
    m_list->AddItem(bob);
    m_optimist->RemoveContact(bob);
    EXPECT_FALSE(Listed(L"bob"));
    ASSERT_TRUE(WaitForCompletions(1));
    const test::Completion completion = Completions().back();
    EXPECT_EQ(completion.code, 0);
    EXPECT_EQ(Requests("remove_contact").back().body, R"({"command":"remove_contact","name":"bob"})");
    const std::uint64_t back = TickUntil([&] { return Listed(L"bob"); });
    EXPECT_GE(back - completion.tick, 40000u);
    EXPECT_LE(back - completion.tick, 47000u);
    EXPECT_EQ(Popups(kRemoveFailed), 1u);
    // The channel's removal, echoed, stays.
    m_optimist->RemoveContact(m_news);
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(Requests("remove_contact").back().body, R"({"command":"remove_contact","name":"news","channel":true})");
    Echo(R"({"command":"remove_contact","name":"news","channel":true})");
    // Sixty seconds outlast the longest wait of 47, so a removal still pending would have been put
    // back.
    Tick(60);
    EXPECT_FALSE(m_news->IsInList());
    EXPECT_EQ(Popups(kRemoveFailed), 1u);
}

TEST_F(PendingActionTest, UnderProtocolVersionOneARemovalGoesTheOlderWayAndKeepsNoAction) {
    StartSession();
    // The answer is changed before the removals, which is when it has to be in place.
    m_client.SetResult("GetProtocolVersion", 1);
    m_login.first.AnswerCommand("channel_unsubscribe", test::LocalLoginServer::CommandAnswer::Reply,
                                R"({"status":"ok"})");
    const auto bob = m_list->NewBuddy(L"bob");
    m_list->AddItem(bob);
    m_optimist->RemoveContact(m_news);
    m_optimist->RemoveContact(bob);
    EXPECT_EQ(m_optimist->GetPendingCount(), 0u);
    EXPECT_FALSE(m_news->IsInList());
    EXPECT_FALSE(Listed(L"bob"));
    ASSERT_TRUE(WaitForLink([&] {
        return m_login.first.Requests("channel_unsubscribe") == 1 && Requests("part_unsubscribe").size() == 2;
    }));
    const auto loadServer = test::WithCommand(m_login.first.Host().Received(), "channel_unsubscribe");
    EXPECT_EQ(loadServer.back().body, R"({"command":"channel_unsubscribe","name":"news"})");
    // The channel is unsubscribed only once the load server took it off, so the two requests come in either order.
    std::set<std::string> unsubscribed;
    // Collected in a set, since the bodies matter here and their order does not.
    for (const ServiceMessage& request : Requests("part_unsubscribe")) {
        unsubscribed.insert(request.body);
    }
    EXPECT_EQ(unsubscribed, (std::set<std::string>{R"({"command":"part_unsubscribe","channels":["news"]})",
                                                   R"({"command":"part_unsubscribe","users":["bob"]})"}));
    EXPECT_TRUE(Requests("remove_contact").empty());
    Tick(60);
    EXPECT_EQ(m_client.Calls("ShowContactNotification"), 0u);
}

// No session is started, and the dispatcher is not even asked for: a group exists on the client's
// side alone. The members stay listed and keep their other tags.
TEST_F(PendingActionTest, RemovingAGroupSendsNothingAndTakesItsTagFromTheMembers) {
    const auto bob = m_list->NewBuddy(L"bob");
    const auto carol = m_list->NewBuddy(L"carol");
    m_list->AddItem(bob);
    m_list->AddItem(carol);
    const auto team = std::make_shared<BUDDY_::CGroup>(L"team", m_list->GetModelLockPtr());
    for (const auto& member : {bob, carol}) {
        member->SetTags({L"team", L"other"});
        team->AddMember(member);
    }
    m_list->AddItem(team);
    m_optimist->RemoveContact(team);
    EXPECT_EQ(bob->GetTags(), (BUDDY_::CBuddy::Tags{L"other"}));
    EXPECT_EQ(carol->GetTags(), (BUDDY_::CBuddy::Tags{L"other"}));
    EXPECT_EQ(m_list->FindGroup(L"team"), nullptr);
    EXPECT_TRUE(Listed(L"bob"));
    EXPECT_EQ(m_optimist->GetPendingCount(), 0u);
    EXPECT_EQ(m_client.Calls("GetDispatcher"), 0u);
}

// The tick of the deadline is the clock's 64-bit one: armed before the low 32 bits wrap, the deadline passes after
// the wrap as it would any other time.
TEST_F(PendingActionTest, AnActionArmedJustBeforeTheTickWrapsIsUndoneAfterTheWrap) {
    constexpr std::uint64_t kWrap = 1ULL << 32;
    // Puts the clock 100 seconds before the wrap, which leaves room for the session and the
    // insertion before the deadline. Now() must not be past that point yet, since the subtraction
    // is unsigned.
    AdvanceBy(kWrap - 100000 - Now());
    StartSession();
    const test::Completion completion = InsertAndWait(L"bob");
    ASSERT_EQ(completion.code, 0);
    // The deadline itself has to lie before the wrap, and the check that finds it passed after it.
    ASSERT_LT(completion.tick + 40000, kWrap);
    AdvanceBy(completion.tick + 39000 - Now());
    // Seven calls contain exactly one check, wherever the count stood; at 39 seconds it must leave
    // bob alone.
    for (int call = 0; call < 7; ++call) {
        m_optimist->OnTimer();
    }
    EXPECT_TRUE(Listed(L"bob"));
    // One second past the wrap the low 32 bits read 1000. Compared with a deadline just under
    // 4294967296, that would look early and bob would stay listed.
    AdvanceBy(kWrap + 1000 - Now());
    for (int call = 0; call < 7; ++call) {
        m_optimist->OnTimer();
    }
    EXPECT_FALSE(Listed(L"bob"));
    EXPECT_EQ(Popups(L"Failed to insert new contact bob"), 1u);
}

}  // namespace
