/*
 * Runs direct conversations with a played peer and checks what they send, which replies they
 * accept and how they report the end. A test builds a contact with or without locations, hands a
 * recording job to the runner, and lets virtual time pass until the job has reported. The executor
 * steps the job while the test reads its results through accessors that share one mutex. What the
 * peer received and what the client logged are the other two sources of evidence; both keep
 * growing within a test, so tests with several cases compare with counts taken beforehand.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/Clocks.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"
#include "session/CNetworkDirectConv.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"

namespace {

using test::PeerAnswer;

constexpr const char* kBody = R"({"command":"ping"})";

// A direct conversation that takes a success as the answer, an "error" as a refusal with that text, and records what
// it was told. Its runner calls it; the test reads it.
class RecordingConv : public CNetworkDirectConv {
public:
    RecordingConv(CClient* client, std::shared_ptr<CSocketServer> link, std::shared_ptr<BUDDY_::CItem> contact)
        : CNetworkDirectConv(client, std::move(link), std::move(contact), L"ping") {
        // The body is set before the job reaches the runner, so the first step already has
        // something to send.
        SetBody(kBody);
    }

    void Step() override {
        // The base class steps first, so the states read below are those after this step.
        CNetworkDirectConv::Step();
        const auto& candidates = GetTarget().GetLocations();
        // all_of is true for an empty range, so without the first test a contact with no locations
        // would count as reading.
        const bool reading = !candidates.empty() && std::all_of(candidates.begin(), candidates.end(), [](auto& c) {
            return c.state == DirectCandidate::kReading;
        });
        std::lock_guard lock(m_mutex);
        // Keeps the first such tick only, because 0 means that it has not happened yet; later
        // steps must not move the start of the measured time.
        if (reading && m_readingSince == 0) {
            m_readingSince = GetTickCount64Ms();
        }
    }

    bool OnReply(const Json::Value& reply, std::string& error) override {
        std::lock_guard lock(m_mutex);
        m_replies.push_back(reply);
        // Set for a success as well, where the member is normally absent and the text stays empty.
        error = reply.get("error", "").asString();
        // A reply without a status reads as an empty text and is thus a refusal.
        return reply["status"].asString() == "success";
    }

    // Counts the calls instead of setting a flag, so that a second report would show. All results
    // change under one lock: whoever sees Finished() above 0 also sees the matching outcome,
    // errors and tick.
    void OnFinished(bool reached, const std::vector<std::string>& errors) override {
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_reached = reached;
        m_errors = errors;
        m_finishedAt = GetTickCount64Ms();
    }

    int Finished() const {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    bool Reached() const {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    std::vector<Json::Value> Replies() const {
        std::lock_guard lock(m_mutex);
        return m_replies;
    }
    // The tick from which every candidate waited for its reply, 0 before; the tick of the report.
    std::uint64_t ReadingSince() const {
        std::lock_guard lock(m_mutex);
        return m_readingSince;
    }
    std::uint64_t FinishedAt() const {
        std::lock_guard lock(m_mutex);
        return m_finishedAt;
    }

private:
    mutable std::mutex m_mutex;
    int m_finished = 0;
    bool m_reached = false;
    std::vector<std::string> m_errors;
    std::vector<Json::Value> m_replies;
    std::uint64_t m_readingSince = 0;
    std::uint64_t m_finishedAt = 0;
};

// Direct conversations of "alice" with "bob", a peer the local service plays, through the supernode link on loopback
// with UDP usable and a pipe, stepped by a job runner, all on virtual time. The client knows bob's key by name.
class DirectConvTest : public test::LinkTest {
protected:
    DirectConvTest() {
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetNetworkName", std::string("network"));
        m_client.SetResult("GetRsa", test::SharedKeyPair(1024));
        // Any name but "bob" has no key, which the test with "carol" relies on.
        m_client.On("GetPublicKey", [this](const std::string& name) -> std::shared_ptr<Crypt::CRsa> {
            return name == "bob" ? test::PublicHalf(*m_peer.KeyPair()) : nullptr;
        });
        m_service.AddPeer(m_peer);
    }

    void SetUp() override {
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
        m_link->PauseRelayKeepAlive();
        ConnectPipe();
        // The runner is queued before the executor starts, and the wait below lets the start-up
        // work settle before a test adds its job.
        m_executor.Post(m_runner);
        ASSERT_TRUE(m_executor.Start());
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }

    // The runner has to be told to exit first, since the executor becomes idle only when the
    // runner has ended. A test may have done so already, so this can be the second call.
    void TearDown() override {
        m_runner->SetExiting();
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return m_executor.IsIdle(); }, 10000));
        m_executor.Stop(true);
    }

    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, std::vector<CNetworkLocation> locations) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, std::make_shared<THREAD_MISC::CLock>());
        contact->SetLocations(std::move(locations));
        return contact;
    }
    // The rank chooses the routes: 5 leaves the UDP location alone, while 20 is above ten and adds
    // a try through the pipe.
    std::shared_ptr<BUDDY_::CBuddy> Bob(int rank) { return Contact(L"bob", {m_peer.UdpLocation(rank)}); }

    // From AddJob on the executor steps the job, so the test follows it through the locked
    // accessors.
    std::shared_ptr<RecordingConv> Start(const std::shared_ptr<BUDDY_::CItem>& contact) {
        auto job = std::make_shared<RecordingConv>(&m_client, m_link, contact);
        m_runner->AddJob(job);
        return job;
    }

    // Runs the clock no faster than real time until the job reported.
    bool RunToEnd(const RecordingConv& job) {
        return WaitForLink([&] { return job.Finished() > 0; });
    }

    // The lines that log an answered candidate, in order.
    std::vector<std::wstring> SentLines() {
        std::vector<std::wstring> lines;
        for (const auto& entry : m_client.Log().Entries()) {
            if (entry.line.find(L"Sent ping in ") != std::wstring::npos) {
                lines.push_back(entry.line);
            }
        }
        return lines;
    }

    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(2048)};
    CLogger m_logger;
    // Declared after the logger whose address it takes, so it is built later and destroyed
    // earlier.
    ASYNC::CAsyncExecutor m_executor{&m_logger};
    std::shared_ptr<CNetworkDispatcher> m_runner = std::make_shared<CNetworkDispatcher>();
};

TEST_F(DirectConvTest, APeersReplyReachesOnReplyAndTheJobEndsReached) {
    const auto bob = Bob(5);
    // Keeps the contact in a variable because the job's effect on its locations is checked at the
    // end.
    const auto job = Start(bob);
    ASSERT_TRUE(RunToEnd(*job));

    ASSERT_EQ(job->Replies().size(), 1u);
    EXPECT_EQ(job->Replies()[0]["status"].asString(), "success");
    EXPECT_EQ(job->Finished(), 1);
    EXPECT_TRUE(job->Reached());
    EXPECT_TRUE(job->Errors().empty());
    EXPECT_EQ(Logged(L"Sent ping in "), 1u);
    const auto arrivals = m_peer.Arrivals();
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_FALSE(arrivals[0].viaPipe);
    // The peer got the request enciphered, yet the body compared next is the plain text, as the
    // peer records it deciphered.
    EXPECT_TRUE(arrivals[0].enciphered);
    EXPECT_EQ(arrivals[0].body, kBody);
    // The address that answered leads the contact's locations.
    EXPECT_EQ(bob->GetPrimaryLocation().address.sin_port, m_peer.UdpAddress().sin_port);
}

TEST_F(DirectConvTest, AUdpLocationAboveRankTenIsAlsoTriedThroughThePipeUnlessUdpIsOff) {
    struct Case {
        const char* name;
        bool tcpOnly;
        std::vector<bool> viaPipe;
    };
    for (const Case& c : {Case{"UDP allowed", false, {false, true}}, Case{"TCP only", true, {true}}}) {
        SCOPED_TRACE(c.name);
        m_client.SetResult("IsTcpOnly", c.tcpOnly);
        // Arrivals and log lines of the earlier case are still there. If the first case brought
        // two arrivals, the second starts reading at index 2.
        const std::size_t before = m_peer.Arrivals().size();
        const std::size_t sentBefore = SentLines().size();
        const auto job = Start(Bob(20));
        ASSERT_TRUE(RunToEnd(*job));

        const auto arrivals = m_peer.Arrivals();
        std::vector<bool> viaPipe;
        for (std::size_t i = before; i < arrivals.size(); ++i) {
            viaPipe.push_back(arrivals[i].viaPipe);
        }
        // Compares the order as well as the routes: with UDP allowed the direct request arrives
        // before the one through the pipe.
        EXPECT_EQ(viaPipe, c.viaPipe);
        EXPECT_TRUE(job->Reached());
        // Every candidate that answered is logged; the first one's address stays the chosen one.
        const auto sent = SentLines();
        // Has to be an assertion, because the line at index sentBefore is read below and must
        // exist.
        ASSERT_EQ(sent.size() - sentBefore, c.viaPipe.size());
        const CNetworkLocation& chosen = job->GetTarget().GetAddress();
        // Formats the chosen address as the log does, so that the first line of this job can be
        // searched for it in brackets.
        const std::string chosenText = FormatAddress(chosen.address, chosen.rank, chosen.tcp, false);
        EXPECT_NE(sent[sentBefore].find(Utf8ToWide("[" + chosenText + "]")), std::wstring::npos) << chosenText;
    }
}

TEST_F(DirectConvTest, ARefusingOrUntrustedReplyFailsItsCandidate) {
    struct Case {
        const char* name;
        PeerAnswer answer;
        std::shared_ptr<Crypt::CRsa> signer;
        std::vector<std::string> errors;
        const wchar_t* line;
    };
    // Only the refusal that OnReply turned down leaves a text in the errors. A reply that is no
    // JSON or fails the signature check ends the candidate with an empty list. The third case
    // signs with the key pair that the fixture gives the client itself, not with bob's.
    const std::vector<Case> cases = {
        {"no JSON", PeerAnswer::NotJson, m_peer.KeyPair(), {}, nullptr},
        {"an error", PeerAnswer::Error, m_peer.KeyPair(), {"busy"}, L"Can't send ping (busy) to bob ["},
        {"signed by another account", PeerAnswer::Success, test::SharedKeyPair(1024), {}, L"not verified"},
        {"unsigned", PeerAnswer::Success, nullptr, {}, L"not verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets both the answer and the signer, so nothing carries over from the one
        // before.
        m_peer.SetAnswer(c.answer, "busy");
        m_peer.SignWith(c.signer);
        // The last two cases look for the same words, so the count is compared with the one before
        // the job; the case without a line skips the check.
        const std::size_t linesBefore = c.line ? Logged(c.line) : 0;
        const auto job = Start(Bob(5));
        ASSERT_TRUE(RunToEnd(*job));

        EXPECT_EQ(job->Finished(), 1);
        EXPECT_FALSE(job->Reached());
        EXPECT_EQ(job->Errors(), c.errors);
        if (c.line) {
            EXPECT_EQ(Logged(c.line), linesBefore + 1);
        }
    }
    // No candidate answered.
    EXPECT_EQ(Logged(L"Sent ping in "), 0u);
}

TEST_F(DirectConvTest, ASilentPeerFailsItsCandidateAfterTwentySecondsOfReading) {
    m_peer.SetAnswer(PeerAnswer::Silence);
    const auto job = Start(Bob(5));
    // Waits until the request is out and the job reads, so that the time-out is measured from
    // there and not from the start of the job.
    ASSERT_TRUE(WaitForLink([&] { return job->ReadingSince() != 0; }));
    // The 30000 milliseconds only bound the wait; the exact length of the time-out is checked
    // below.
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return job->Finished() > 0; }, 30000));

    EXPECT_FALSE(job->Reached());
    EXPECT_EQ(Logged(L"Failed to send ping (read failed) to bob"), 1u);
    EXPECT_GE(job->FinishedAt() - job->ReadingSince(), CNetworkDirectConv::kReadTimeoutMs);
    // The 100 milliseconds allow for the time-out being noticed at a step a little after it ran
    // out.
    EXPECT_LE(job->FinishedAt() - job->ReadingSince(), CNetworkDirectConv::kReadTimeoutMs + 100);
}

TEST_F(DirectConvTest, AContactWithoutLocationsFinishesAtTheFirstStep) {
    // The peer is ready to answer, so the missing location is the only reason for the failure.
    const auto job = Start(Contact(L"bob", {}));
    ASSERT_TRUE(RunToEnd(*job));
    EXPECT_EQ(job->Finished(), 1);
    EXPECT_FALSE(job->Reached());
    EXPECT_EQ(Logged(L"NDC(ping): no locations for contact bob"), 1u);
    EXPECT_TRUE(m_peer.Arrivals().empty());
}

TEST_F(DirectConvTest, WithoutAKeyForTheContactNothingIsSent) {
    // Uses the peer's real address: the location is usable, and only the lookup of the key for
    // "carol" fails.
    const auto job = Start(Contact(L"carol", {m_peer.UdpLocation(5)}));
    ASSERT_TRUE(RunToEnd(*job));
    EXPECT_FALSE(job->Reached());
    EXPECT_EQ(Logged(L"Can't get public key for carol"), 1u);
    EXPECT_EQ(Logged(L"Failed to send ping (no public key) to carol"), 1u);
    EXPECT_TRUE(m_peer.Arrivals().empty());
}

TEST_F(DirectConvTest, AJobCancelledBeforeItsFirstStepReportsOnce) {
    const auto cancelled = std::make_shared<RecordingConv>(&m_client, m_link, Bob(5));
    // Cancelled before the runner knows the job, so its first step already finds it cancelled.
    cancelled->Cancel();
    m_runner->AddJob(cancelled);
    // A runner that exits cancels what it holds.
    m_runner->SetExiting();
    // Added after the runner was told to exit, to cover a job that arrives too late to be worked
    // on.
    const auto atExit = Start(Bob(5));
    // Once the executor is idle the runner has ended, so neither job can report again after the
    // checks.
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_executor.IsIdle(); }, 10000));

    for (const auto& job : {cancelled, atExit}) {
        EXPECT_TRUE(job->IsDone());
        EXPECT_EQ(job->Finished(), 1);
        EXPECT_FALSE(job->Reached());
    }
    EXPECT_TRUE(m_peer.Arrivals().empty());
}

}  // namespace
