#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/CPostOffice.h"
#include "commands/IPostage.h"
#include "foundation/Clocks.h"
#include "net/CNetworkJobWithCB.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/VirtualTime.h"

namespace {

// An attempt that ends at its first step, on the runner's thread, with the code the test chose.
class ScriptedAttempt : public CNetworkJobWithCB {
public:
    ScriptedAttempt(int code, std::unique_ptr<IConsequence> callback)
        : CNetworkJobWithCB(std::move(callback)), m_code(code) {}

    void Step() override {
        if (!IsDone()) {
            m_endTick = GetTickCount64Ms();
            Finish(m_code);
        }
    }

    std::uint64_t EndTick() const { return m_endTick; }

private:
    const int m_code;
    std::atomic<std::uint64_t> m_endTick = 0;
};

// A postage item whose attempts end with the given codes in turn; past them no job can be built. `finalCode` is the
// result it takes as final. Its jobs are built on the test's thread, which posts and steps.
class ScriptedPostage : public IPostage {
public:
    ScriptedPostage(std::vector<int> codes, std::unique_ptr<IConsequence> owner, int finalCode)
        : IPostage(std::move(owner)), m_codes(std::move(codes)), m_finalCode(finalCode) {}

    bool IsFinalResult(const std::shared_ptr<CNetworkJob>&, int code) const override { return code == m_finalCode; }

    std::size_t Attempts() const { return m_jobs.size(); }
    const std::shared_ptr<ScriptedAttempt>& Job(std::size_t index) const { return m_jobs.at(index); }
    const std::shared_ptr<ScriptedAttempt>& LastJob() const { return m_jobs.back(); }

protected:
    std::shared_ptr<CNetworkJob> CreateJob(CClient*) override {
        if (m_jobs.size() >= m_codes.size()) {
            return nullptr;
        }
        m_jobs.push_back(std::make_shared<ScriptedAttempt>(m_codes[m_jobs.size()], MakeAttemptCallback()));
        return m_jobs.back();
    }

private:
    const std::vector<int> m_codes;
    const int m_finalCode;
    std::vector<std::shared_ptr<ScriptedAttempt>> m_jobs;
};

// What an owner was told, and by whom.
struct Told {
    std::string owner;
    std::shared_ptr<CNetworkJob> job;
    int code;
};

class PostOfficeTest : public ::testing::Test {
protected:
    PostOfficeTest() { m_client.SetResult("GetDispatcher", m_runner.Runner()); }
    ~PostOfficeTest() override {
        m_runner.Stop([this](const std::function<bool()>& done) { return test::RunUntil(*m_clock, done, 60000); });
    }

    class Owner : public IConsequence {
    public:
        Owner(PostOfficeTest& test, std::string name, std::function<void()> then)
            : m_test(test), m_name(std::move(name)), m_then(std::move(then)) {}

        void Invoke(const std::shared_ptr<CNetworkJob>& job, int code) override {
            {
                std::lock_guard lock(m_test.m_mutex);
                m_test.m_told.push_back({m_name, job, code});
            }
            if (m_then) {
                m_then();
            }
        }

    private:
        PostOfficeTest& m_test;
        const std::string m_name;
        const std::function<void()> m_then;
    };

    // An item of the codes given, whose owner is told under `name` and then runs `then`.
    std::shared_ptr<ScriptedPostage> Item(std::vector<int> codes, const std::string& name, int finalCode = -1,
                                          std::function<void()> then = {}) {
        return std::make_shared<ScriptedPostage>(std::move(codes), std::make_unique<Owner>(*this, name, then),
                                                 finalCode);
    }

    // Runs the runner until the item's last attempt has ended and the item heard of it: it left the pending state or
    // armed a retry, which starting the attempt had disarmed.
    void RunAttempt(const ScriptedPostage& item) {
        ASSERT_TRUE(test::RunUntil(
            *m_clock,
            [&] {
                return item.LastJob()->IsDone() && (item.GetState() != IPostage::kPending || item.IsDue(UINT64_MAX));
            },
            1000));
    }
    // Moves the clock to `tick`.
    void RunTo(std::uint64_t tick) {
        ASSERT_GE(tick, m_clock->TickMs());
        ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, tick - m_clock->TickMs()));
    }

    std::vector<Told> TellingsSoFar() {
        std::lock_guard lock(m_mutex);
        return m_told;
    }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    test::RunnerOnExecutor m_runner;
    CPostOffice m_office{&m_client};
    std::mutex m_mutex;
    std::vector<Told> m_told;
};

TEST_F(PostOfficeTest, AFirstAttemptThatSucceedsIsReportedWithZeroAtTheNextStep) {
    const auto item = Item({0}, "text");
    ASSERT_TRUE(m_office.Post(item));
    EXPECT_EQ(item->Attempts(), 1u);
    RunAttempt(*item);
    EXPECT_EQ(item->GetState(), IPostage::kDelivered);
    EXPECT_TRUE(TellingsSoFar().empty());
    EXPECT_EQ(m_office.Count(), 1u);

    m_office.Step();
    const auto told = TellingsSoFar();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].job, item->Job(0));
    EXPECT_EQ(told[0].code, 0);
    EXPECT_EQ(m_office.Count(), 0u);
    m_office.Step();
    EXPECT_EQ(TellingsSoFar().size(), 1u);
    EXPECT_EQ(Logged(L"postage:"), 0u);
}

TEST_F(PostOfficeTest, AFailedAttemptIsRetriedAtTheFirstStepMoreThan7644MsLater) {
    const auto item = Item({5, 0}, "text");
    ASSERT_TRUE(m_office.Post(item));
    RunAttempt(*item);
    EXPECT_EQ(item->GetState(), IPostage::kPending);
    EXPECT_EQ(Logged(L"postage: next attempt after 7 sec"), 1u);
    const std::uint64_t failedAt = item->Job(0)->EndTick();
    EXPECT_FALSE(item->IsDue(failedAt + 7644));
    EXPECT_TRUE(item->IsDue(failedAt + 7645));

    RunTo(failedAt + 7644);
    m_office.Step();
    EXPECT_EQ(item->Attempts(), 1u);
    RunTo(failedAt + 7645);
    m_office.Step();
    ASSERT_EQ(item->Attempts(), 2u);
    // No other attempt starts while this one runs.
    EXPECT_FALSE(item->IsDue(failedAt + 10000000));
    m_office.Step();
    EXPECT_EQ(item->Attempts(), 2u);

    RunAttempt(*item);
    m_office.Step();
    const auto told = TellingsSoFar();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].job, item->Job(1));
    EXPECT_EQ(told[0].code, 0);
}

// The delay grows with the square of the failures; the sixteenth failure gives the item up, and its owner learns
// that attempt's own result.
TEST_F(PostOfficeTest, TheRetryDelaysFollowTheSquareOfTheFailuresAndTheSixteenthFailureGivesUp) {
    const std::uint64_t delays[] = {7644,   15577,  28800,  47311,  71111,  100200, 134577, 174244,
                                    219200, 269444, 324977, 385800, 451911, 523311, 600000, 681977};
    std::vector<int> codes;
    for (int failure = 1; failure <= 16; ++failure) {
        codes.push_back(100 + failure);
    }
    // A seventeenth job could be built, but is never asked for.
    codes.push_back(0);
    const auto item = Item(codes, "alert");
    ASSERT_TRUE(m_office.Post(item));
    for (std::uint32_t failure = 1; failure <= 16; ++failure) {
        SCOPED_TRACE(failure);
        const std::uint64_t delay = delays[failure - 1];
        EXPECT_EQ(IPostage::RetryDelayMs(failure), delay);
        RunAttempt(*item);
        EXPECT_EQ(item->GetFailures(), failure);
        EXPECT_EQ(Logged(L"postage: next attempt after " + std::to_wstring(delay / 1000) + L" sec"), 1u);
        const std::uint64_t failedAt = item->LastJob()->EndTick();
        EXPECT_FALSE(item->IsDue(failedAt + delay));
        EXPECT_TRUE(item->IsDue(failedAt + delay + 1));
        EXPECT_EQ(item->GetState(), failure < 16 ? IPostage::kPending : IPostage::kGivenUp);
        EXPECT_TRUE(TellingsSoFar().empty());
        RunTo(failedAt + delay + 1);
        m_office.Step();
        EXPECT_EQ(item->Attempts(), failure < 16 ? failure + 1 : 16u);
    }
    EXPECT_EQ(Logged(L"postage: next attempt after 600 sec"), 1u);
    const auto told = TellingsSoFar();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].job, item->Job(15));
    EXPECT_EQ(told[0].code, 116);
    EXPECT_EQ(m_office.Count(), 0u);
}

TEST_F(PostOfficeTest, ItemsDueAtOneStepStartOneStepApartTheOlderFirst) {
    const auto older = Item({1, 0}, "older");
    const auto newer = Item({1, 0}, "newer");
    ASSERT_TRUE(m_office.Post(older));
    ASSERT_TRUE(m_office.Post(newer));
    RunAttempt(*older);
    RunAttempt(*newer);
    const std::uint64_t dueFrom = std::max(older->Job(0)->EndTick(), newer->Job(0)->EndTick()) + 7645;
    ASSERT_TRUE(older->IsDue(dueFrom));
    ASSERT_TRUE(newer->IsDue(dueFrom));

    RunTo(dueFrom);
    m_office.Step();
    EXPECT_EQ(older->Attempts(), 2u);
    EXPECT_EQ(newer->Attempts(), 1u);
    RunTo(dueFrom + 1000);
    m_office.Step();
    EXPECT_EQ(newer->Attempts(), 2u);
}

// Before the fix an item whose attempt ended with a final result, or whose retry could not be built, stayed pending
// for ever: never tried again and never reported.
TEST_F(PostOfficeTest, AnItemThatCannotBeTriedAgainIsGivenUpAndReported) {
    // A final result: the voice resend takes a cancelled attempt as one.
    const auto cancelled = Item({36, 0}, "cancelled", 36);
    // Only one attempt can be built.
    const auto unbuildable = Item({9}, "unbuildable");
    ASSERT_TRUE(m_office.Post(cancelled));
    ASSERT_TRUE(m_office.Post(unbuildable));
    RunAttempt(*cancelled);
    RunAttempt(*unbuildable);
    EXPECT_EQ(cancelled->GetState(), IPostage::kGivenUp);
    EXPECT_EQ(unbuildable->GetState(), IPostage::kPending);
    EXPECT_EQ(Logged(L"postage: next attempt after"), 1u);

    RunTo(unbuildable->Job(0)->EndTick() + 7645);
    m_office.Step();
    EXPECT_EQ(unbuildable->GetState(), IPostage::kGivenUp);
    m_office.Step();
    const auto told = TellingsSoFar();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].owner, "cancelled");
    EXPECT_EQ(told[0].job, cancelled->Job(0));
    EXPECT_EQ(told[0].code, 36);
    EXPECT_EQ(told[1].owner, "unbuildable");
    EXPECT_EQ(told[1].job, unbuildable->Job(0));
    EXPECT_EQ(told[1].code, 9);
    EXPECT_EQ(cancelled->Attempts(), 1u);
    EXPECT_EQ(m_office.Count(), 0u);
}

// Before the fix the office kept an item that could never run: no callback would ever come for it.
TEST_F(PostOfficeTest, AnItemThatCannotRunIsRefusedAndNotKept) {
    const auto noJob = Item({}, "no job");
    EXPECT_FALSE(m_office.Post(noJob));
    EXPECT_FALSE(m_office.Post(nullptr));

    m_client.SetResult("GetDispatcher", std::shared_ptr<CNetworkDispatcher>());
    const auto noRunner = Item({0}, "no runner");
    EXPECT_FALSE(m_office.Post(noRunner));
    EXPECT_EQ(noRunner->Attempts(), 0u);
    EXPECT_EQ(m_office.Count(), 0u);
    m_office.Step();
    EXPECT_TRUE(TellingsSoFar().empty());
}

TEST_F(PostOfficeTest, ADueRetryWaitsForARunner) {
    const auto item = Item({1, 0}, "text");
    ASSERT_TRUE(m_office.Post(item));
    RunAttempt(*item);
    RunTo(item->Job(0)->EndTick() + 7645);
    m_client.SetResult("GetDispatcher", std::shared_ptr<CNetworkDispatcher>());
    m_office.Step();
    EXPECT_EQ(item->Attempts(), 1u);
    m_client.SetResult("GetDispatcher", m_runner.Runner());
    m_office.Step();
    EXPECT_EQ(item->Attempts(), 2u);
}

// Owners are told in posting order once the office's lock is released: an owner that has another thread post again,
// and waits for it, would otherwise wait for ever.
TEST_F(PostOfficeTest, OwnersAreToldInPostingOrderOutsideTheOfficesLock) {
    const auto again = Item({1}, "again");
    bool postedAgain = false;
    const auto first = Item({0}, "first", -1, [&] {
        auto post = test::CallOnLayerThread([&] { return m_office.Post(again); });
        postedAgain = post.get();
    });
    const auto second = Item({3}, "second", 3);
    ASSERT_TRUE(m_office.Post(first));
    ASSERT_TRUE(m_office.Post(second));
    RunAttempt(*first);
    RunAttempt(*second);

    m_office.Step();
    EXPECT_TRUE(postedAgain);
    const auto told = TellingsSoFar();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].owner, "first");
    EXPECT_EQ(told[1].owner, "second");
    EXPECT_EQ(m_office.Count(), 1u);
    RunAttempt(*again);
}

// The controller replaces its office at sign-in and sign-out: what was pending goes with the old one untold, even
// while an attempt of it is still with the runner.
TEST_F(PostOfficeTest, AReplacedOfficeReleasesItsPendingItems) {
    std::weak_ptr<ScriptedPostage> retrying;
    std::weak_ptr<ScriptedPostage> running;
    std::shared_ptr<ScriptedAttempt> runningJob;
    {
        CPostOffice office(&m_client);
        auto first = Item({1, 0}, "retrying");
        ASSERT_TRUE(office.Post(first));
        RunAttempt(*first);
        auto second = Item({0}, "running");
        ASSERT_TRUE(office.Post(second));
        runningJob = second->Job(0);
        retrying = first;
        running = second;
    }
    EXPECT_TRUE(retrying.expired());
    EXPECT_TRUE(running.expired());
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return runningJob->IsDone(); }, 1000));
    EXPECT_TRUE(TellingsSoFar().empty());
}

}  // namespace
