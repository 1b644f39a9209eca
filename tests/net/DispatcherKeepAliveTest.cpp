#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "net/CQualityOfService.h"
#include "tests/net/LinkPipeTestSupport.h"

namespace {

using test::LinkPipeTest;
using test::LocalSupernode;

constexpr std::uint64_t kSupernodePeriodMs = 230000;
constexpr std::uint64_t kSupernodeTimeOutMs = 260000;
constexpr std::uint64_t kAnswerWaitMs = 20000;

const std::wstring kPipeKeepAlive = L"sending SN keep-alive via pipe, result 0";
const std::wstring kEnvelopeAnswer = L"***   receiving SN keep-alive";
// The answer by datagram is logged without the stars.
const std::wstring kDatagramAnswer = L"(CONNECTION) receiving SN keep-alive";
const std::wstring kUnresponsive = L"Supernode is inresponsive";
const std::wstring kRelayKeepAlive = L"RL keep-alive via udp";
// Logged once the answer has been dealt with, the meter included.
const std::wstring kRelayAnswer = L"***   receiving RL keep-alive";
// The supernode keep-alive of the user "alice" on the network "network", by pipe or by datagram.
const std::string kKeepAliveEnvelope = "MB\nct:snka\nun:alice\nnw:network\ncl:0\n\n";

std::wstring NextPeriodLine(std::uint64_t period, std::uint64_t configured) {
    return L"Next snka timeout " + std::to_wstring(period) + L" (config " + std::to_wstring(configured) + L")";
}

class LinkKeepAliveTest : public LinkPipeTest {
protected:
    LinkKeepAliveTest() {
        // Answers come when a test sends them, at ticks it chooses.
        m_service.AnswerKeepAlives(false);
        m_service.EchoRelay(false);
    }

    // The link with its pipe and the service as its supernode; the first keep-alive is due at once.
    void StartWithSupernode(const SocketServerStart& start) {
        ASSERT_TRUE(StartLink(start));
        AttachPipe();
        m_link->RestartSnKeepAlive(m_service.UdpLocation());
    }
    void StartWithSupernode() { StartWithSupernode(Parameters()); }

    // The service as the relay, echoing: the first relay keep-alive goes in the next cycle and its echo makes UDP
    // reliable without the clock moving on.
    void AnsweringRelay() {
        const std::size_t answers = Logged(kRelayAnswer);
        m_service.EchoRelay(true);
        m_link->RestartRlKeepAlive(m_service.UdpLocation());
        AdvanceBy(kCycleMs);
        ASSERT_TRUE(test::Eventually([&] { return Logged(kRelayAnswer) == answers + 1; }));
        ASSERT_TRUE(m_link->IsUdpReliable());
    }

    std::size_t PipeKeepAlives() { return Logged(kPipeKeepAlive); }
    std::size_t RelayKeepAlives() { return Logged(kRelayKeepAlive); }

    // Sends `bytes` from `sender`, then a command from the same socket, and waits until the link has handed the
    // command over: by then it has dealt with `bytes`, which may have had no visible effect.
    void SendThenMark(LocalSupernode& sender, const std::string& bytes) {
        const std::size_t commands = m_subscription.Commands().size();
        sender.SendDatagram(bytes, LinkAddress());
        sender.SendDatagram(test::JsonEnvelope("{}", "mark", std::to_string(commands)), LinkAddress());
        // Two datagrams at once may meet the accepting thread at the queue, where the receiving thread pauses on the
        // clock: the wait lets the clock run.
        ASSERT_TRUE(WaitForLink([&] { return m_subscription.Commands().size() == commands + 1; }));
    }
};

TEST_F(LinkKeepAliveTest, TheSupernodeKeepAliveIsAnSnkaEnvelopeOnThePipe) {
    StartWithSupernode();
    EXPECT_EQ(Logged(L"SNKA enabled and restarted"), 1u);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 1u);

    ASSERT_TRUE(m_service.WaitUntil([&] { return m_service.Count("snka") == 1; }));
    const test::ServiceMessage keepAlive = m_service.Received().back();
    EXPECT_TRUE(keepAlive.viaPipe);
    EXPECT_EQ(keepAlive.userName, "alice");
    EXPECT_EQ(keepAlive.network, "network");
    EXPECT_EQ(keepAlive.bytes, kKeepAliveEnvelope);
}

// An answer, as an envelope on the pipe or as the datagram "SN", puts the next keep-alive one period after it; an
// answer read at the very end of the 20-second wait is still in time.
TEST_F(LinkKeepAliveTest, AnAnsweredSupernodeIsAskedAgainOnePeriodAfterItsAnswer) {
    StartWithSupernode();
    AdvanceBy(kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    AdvanceTo(Now() + kAnswerWaitMs - kCycleMs);
    ServiceSays(test::KeepAliveEnvelope("snka"));
    EXPECT_EQ(Logged(kEnvelopeAnswer), 1u);

    AdvanceTo(Now() + kSupernodePeriodMs - kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 1u);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 2u);

    m_service.SendDatagram("SN", LinkAddress());
    ASSERT_TRUE(test::Eventually([&] { return Logged(kDatagramAnswer) == 1; }));
    AdvanceTo(Now() + kSupernodePeriodMs - kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 2u);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 3u);

    EXPECT_EQ(m_subscription.Unresponsive(), 0);
    EXPECT_EQ(Logged(kUnresponsive), 0u);
    EXPECT_EQ(Logged(L"Next snka timeout"), 0u);
}

// With the default periods the keep-alive after the last answer goes 230 s after it. Unanswered, the supernode is
// reported in the first cycle after the 20-second wait and the period steps down one rung, applying from the next
// keep-alive on, down to 5 s where it stays. A period shorter than the wait lets the next keep-alive go in the
// cycle after the report.
TEST_F(LinkKeepAliveTest, UnansweredKeepAlivesWalkThePeriodLadder) {
    StartWithSupernode();
    AdvanceBy(kCycleMs);
    ServiceSays(test::KeepAliveEnvelope("snka"));
    std::uint64_t sent = Now() + kSupernodePeriodMs;
    AdvanceTo(sent - kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    AdvanceBy(kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 2u);

    constexpr std::array<std::uint64_t, 11> kRungs = {150000, 120000, 90000, 60000, 50000, 30000,
                                                      20000,  15000,  10000, 5000,  5000};
    std::uint64_t period = kSupernodePeriodMs;
    for (std::size_t report = 0; report < kRungs.size(); ++report) {
        SCOPED_TRACE(kRungs[report]);
        AdvanceTo(sent + kAnswerWaitMs);
        ASSERT_EQ(m_subscription.Unresponsive(), static_cast<int>(report));
        AdvanceBy(kCycleMs);
        ASSERT_EQ(m_subscription.Unresponsive(), static_cast<int>(report + 1));
        EXPECT_EQ(Logged(kUnresponsive), report + 1);
        EXPECT_EQ(Logged(NextPeriodLine(kRungs[report], kSupernodePeriodMs)), 1u);
        EXPECT_EQ(Logged(L"Next snka timeout"), std::min<std::size_t>(report + 1, kRungs.size() - 1));

        const std::uint64_t next = std::max(sent + period, Now() + kCycleMs);
        if (next - kCycleMs > Now()) {
            AdvanceTo(next - kCycleMs);
        }
        ASSERT_EQ(PipeKeepAlives(), report + 2);
        AdvanceBy(kCycleMs);
        ASSERT_EQ(PipeKeepAlives(), report + 3);
        sent = Now();
        period = kRungs[report];
    }
}

// Any bytes on the pipe restart the 20-second wait for an answer; the supernode's time-out since its last answer
// (period plus extra time) still runs out.
TEST_F(LinkKeepAliveTest, PipeDataPutsOffTheAnswerWaitButNotTheSupernodeTimeOut) {
    StartWithSupernode();
    const std::uint64_t timeOut = Now() + kSupernodeTimeOutMs;
    AdvanceBy(kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    while (Now() + 10000 <= timeOut && !HasFatalFailure()) {
        AdvanceBy(10000 - kCycleMs);
        ServiceSays(test::ConfirmEnvelope("c", "r"));
        ASSERT_EQ(m_subscription.Unresponsive(), 0);
    }
    AdvanceTo(timeOut);
    EXPECT_EQ(m_subscription.Unresponsive(), 0);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    EXPECT_EQ(PipeKeepAlives(), 1u);
    EXPECT_EQ(Logged(NextPeriodLine(150000, kSupernodePeriodMs)), 1u);
}

// The 3-byte datagram "SNx" and "SN" followed by the rest of a media frame header are no answer: they go to the
// parser, which refuses them, and the keep-alive stays unanswered. The two bytes "SN" alone answer.
TEST_F(LinkKeepAliveTest, OnlyTheTwoBytesSnAnswer) {
    StartWithSupernode();
    AdvanceBy(kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    const std::uint64_t sent = Now();
    m_service.SendDatagram("SNx", LinkAddress());
    m_service.SendDatagram(std::string("SN\x01\x00\x00\x00\x00\x00", 8), LinkAddress());
    ASSERT_TRUE(WaitForLink([&] { return Logged(L"AssumMediaContent rejected by cl 20051") == 1; }));
    EXPECT_EQ(Logged(kDatagramAnswer), 0u);

    AdvanceTo(sent + kAnswerWaitMs + kCycleMs);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    m_service.SendDatagram("SN", LinkAddress());
    EXPECT_TRUE(test::Eventually([&] { return Logged(kDatagramAnswer) == 1; }));
}

TEST_F(LinkKeepAliveTest, TheRoundTripOfTheSupernodeKeepAliveReachesTheMeter) {
    CQualityOfService meter(&m_client);
    SocketServerStart start = Parameters();
    start.meter = &meter;
    StartWithSupernode(start);
    AdvanceBy(kCycleMs);
    AdvanceTo(Now() + 2000 - kCycleMs);
    ServiceSays(test::KeepAliveEnvelope("snka"));
    // 2000 ms is the slowest "Poor".
    EXPECT_EQ(Logged(L"Connection status: Poor"), 1u);
    EXPECT_EQ(Logged(L"Connection status:"), 1u);
}

// Without a pipe, and while UDP works, the keep-alive goes as a datagram to the supernode.
TEST_F(LinkKeepAliveTest, WithoutAPipeTheKeepAliveGoesAsADatagramWhileUdpWorks) {
    ASSERT_TRUE(StartLink());
    AnsweringRelay();
    m_service.AnswerKeepAlives(true);
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    const std::size_t envelope = kKeepAliveEnvelope.size();
    EXPECT_EQ(Logged(L"sending SN keep-alive via udp, " + std::to_wstring(envelope) + L" bytes sent"), 1u);
    ASSERT_TRUE(test::Eventually([&] { return Logged(kDatagramAnswer) == 1; }));
    const auto received = m_service.Received();
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const auto& message) { return message.contentType == "snka" && !message.viaPipe; }),
              1);
    EXPECT_EQ(m_subscription.Unresponsive(), 0);
}

// Without a pipe and without UDP the keep-alive cannot go: the supernode is reported at once, and the next
// attempt waits for the shortened period instead of failing again in every cycle.
TEST_F(LinkKeepAliveTest, AKeepAliveThatCannotGoIsReportedOncePerPeriod) {
    ASSERT_TRUE(StartLink());
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    const std::uint64_t failed = Now();
    EXPECT_EQ(Logged(L"Failed to send snka"), 1u);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    EXPECT_EQ(Logged(NextPeriodLine(150000, kSupernodePeriodMs)), 1u);

    AdvanceTo(failed + 150000 - kCycleMs);
    EXPECT_EQ(Logged(L"Failed to send snka"), 1u);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(Logged(L"Failed to send snka"), 2u);
    EXPECT_EQ(m_subscription.Unresponsive(), 2);
    EXPECT_EQ(Logged(NextPeriodLine(120000, kSupernodePeriodMs)), 1u);
}

enum class Sender { Supernode, Relay, Stranger };

struct RawDatagram {
    const char* name;
    const char* bytes;
    // The line logged when it counts.
    const wchar_t* effect;
};

std::string DatagramAndSenderName(const ::testing::TestParamInfo<std::tuple<RawDatagram, Sender>>& info) {
    constexpr std::array<const char*, 3> kSenders = {"FromSupernode", "FromRelay", "FromStranger"};
    return std::get<0>(info.param).name + std::string(kSenders[static_cast<std::size_t>(std::get<1>(info.param))]);
}

class LinkRawDatagramTest : public LinkKeepAliveTest,
                            public ::testing::WithParamInterface<std::tuple<RawDatagram, Sender>> {};

// The keep-alive datagrams count only from the supernode's or the relay's address; from anywhere else, even
// another port of the same host, they are dropped, so that nobody else can keep a dead path looking alive.
TEST_P(LinkRawDatagramTest, CountsOnlyFromTheSupernodeOrTheRelay) {
    const auto& [datagram, from] = GetParam();
    LocalSupernode relay;
    LocalSupernode stranger;
    relay.EchoRelay(false);
    ASSERT_TRUE(StartLink());
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    m_link->RestartRlKeepAlive(relay.UdpLocation());
    LocalSupernode& sender = from == Sender::Supernode ? m_service : from == Sender::Relay ? relay : stranger;

    SendThenMark(sender, datagram.bytes);
    const bool counts = from != Sender::Stranger;
    const std::string bytes = datagram.bytes;
    EXPECT_EQ(Logged(datagram.effect), counts ? 1u : 0u);
    EXPECT_EQ(m_link->IsUdpReliable(), counts && bytes.starts_with("RL"));
    EXPECT_EQ(m_link->TakeAlReceived(), counts && bytes.starts_with("AL "));
}

INSTANTIATE_TEST_SUITE_P(Senders, LinkRawDatagramTest,
                         ::testing::Combine(::testing::Values(RawDatagram{"Sn", "SN",
                                                                          L"(CONNECTION) receiving SN keep-alive"},
                                                              RawDatagram{"Rl", "RL1234", L"receiving RL keep-alive"},
                                                              RawDatagram{"Al", "AL 7", L"receiving AL notification"}),
                                            ::testing::Values(Sender::Supernode, Sender::Relay, Sender::Stranger)),
                         DatagramAndSenderName);

// The keep-alive envelopes that come as datagrams count from the same two addresses alone.
TEST_F(LinkKeepAliveTest, KeepAliveEnvelopesByDatagramCountOnlyFromTheSupernodeOrTheRelay) {
    LocalSupernode relay;
    LocalSupernode stranger;
    relay.EchoRelay(false);
    ASSERT_TRUE(StartLink());
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    m_link->RestartRlKeepAlive(relay.UdpLocation());
    const std::wstring answer = L"***   receiving SN keep-alive";

    SendThenMark(stranger, test::KeepAliveEnvelope("snka"));
    SendThenMark(stranger, test::KeepAliveEnvelope("snal"));
    EXPECT_EQ(Logged(answer), 0u);
    EXPECT_FALSE(m_link->TakeAlReceived());

    SendThenMark(m_service, test::KeepAliveEnvelope("snka"));
    EXPECT_EQ(Logged(answer), 1u);
    SendThenMark(relay, test::KeepAliveEnvelope("snal"));
    EXPECT_TRUE(m_link->TakeAlReceived());
}

// "AL " is echoed unchanged to the supernode, also when the relay sent it, and noted until the client node takes
// the note; from 21 bytes on it is no notification. An envelope "snal" on the pipe is noted as well.
TEST_F(LinkKeepAliveTest, AnAlNotificationIsEchoedToTheSupernodeAndNoted) {
    LocalSupernode relay;
    relay.EchoRelay(false);
    ASSERT_TRUE(StartLink());
    AttachPipe();
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    m_link->RestartRlKeepAlive(relay.UdpLocation());

    const std::string notification = "AL " + std::string(17, 'n');
    relay.SendDatagram(notification, LinkAddress());
    ASSERT_TRUE(m_service.WaitUntil([&] { return m_service.CountRaw(notification) == 1; }));
    EXPECT_EQ(Logged(L"***   receiving AL notification"), 1u);
    EXPECT_TRUE(m_link->TakeAlReceived());
    EXPECT_FALSE(m_link->TakeAlReceived());

    SendThenMark(m_service, notification + "n");
    EXPECT_EQ(Logged(L"receiving AL notification"), 1u);
    EXPECT_FALSE(m_link->TakeAlReceived());

    ServiceSays(test::KeepAliveEnvelope("snal"));
    EXPECT_TRUE(m_link->TakeAlReceived());
}

TEST_F(LinkKeepAliveTest, OnlyAnExactEchoAnswersTheRelay) {
    ASSERT_TRUE(StartLink());
    m_link->RestartRlKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    ASSERT_EQ(RelayKeepAlives(), 1u);
    for (const char* echo : {"RL123", "RL12345", "RL1235", "rl1234"}) {
        SendThenMark(m_service, echo);
        EXPECT_FALSE(m_link->IsUdpReliable()) << echo;
    }
    m_service.SendDatagram("RL1234", LinkAddress());
    ASSERT_TRUE(test::Eventually([&] { return Logged(kRelayAnswer) == 1; }));
    EXPECT_TRUE(m_link->IsUdpReliable());
}

struct RelayLoss {
    std::uint32_t period;
    std::uint32_t extraTime;
    // Keep-alives sent before the relay is given up, and the time between them.
    std::size_t sends;
    std::uint64_t intervalMs;
};

class LinkRelayLossTest : public LinkKeepAliveTest, public ::testing::WithParamInterface<RelayLoss> {};

// An unanswered relay keep-alive is repeated every 5 s, or every period when that is shorter, four times at most;
// then, or once the relay's time-out since its last answer has run out, UDP is given up for the run and the client
// hears it.
TEST_P(LinkRelayLossTest, GivesUpUdpAfterItsRetries) {
    const RelayLoss& loss = GetParam();
    SocketServerStart start = Parameters();
    start.relayPeriod = loss.period;
    start.relayExtraTime = loss.extraTime;
    ASSERT_TRUE(StartLink(start));
    m_link->RestartRlKeepAlive(m_service.UdpLocation());
    EXPECT_EQ(Logged(L"RLKA enabled and restarted"), 1u);
    AdvanceBy(kCycleMs);
    ASSERT_EQ(Logged(L"sending RL keep-alive via udp, 6 bytes sent"), 1u);
    const std::uint64_t first = Now();

    for (std::size_t send = 1; send < loss.sends; ++send) {
        EXPECT_EQ(TickWhen([&] { return RelayKeepAlives() == send + 1; }, 1000, 60000), first + send * loss.intervalMs);
    }
    EXPECT_EQ(Logged(L"retrying RL keep-alive via udp, 6 bytes sent"), loss.sends - 1);
    EXPECT_EQ(TickWhen([&] { return Logged(L"Relay is unreliable") == 1; }, 1000, 60000),
              first + loss.sends * loss.intervalMs);
    EXPECT_EQ(RelayKeepAlives(), loss.sends);
    EXPECT_FALSE(m_link->IsUdpReliable());
    EXPECT_EQ(m_client.Calls("OnUdpDisabled"), 1u);
    EXPECT_TRUE(std::get<0>(m_client.LastArgs<bool>("OnUdpDisabled")));
    EXPECT_TRUE(m_service.WaitUntil([&] { return m_service.CountRaw("RL1234") == loss.sends; }));

    RunFor(120000, 5000);
    EXPECT_EQ(RelayKeepAlives(), loss.sends);
    EXPECT_EQ(m_client.Calls("OnUdpDisabled"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Periods, LinkRelayLossTest,
                         ::testing::Values(RelayLoss{30000, 30000, 5, 5000}, RelayLoss{3000, 30000, 5, 3000},
                                           RelayLoss{4000, 6000, 3, 4000}),
                         [](const auto& info) {
                             return "Period" + std::to_string(info.param.period) + "Extra" +
                                    std::to_string(info.param.extraTime);
                         });

// While UDP works, every retry of an unanswered relay keep-alive tells the meter of a lost round trip (the first
// unanswered keep-alive does not). Giving up UDP drops the relay's samples, so that the supernode's alone rate the
// connection afterwards.
TEST_F(LinkKeepAliveTest, TheMeterHearsOfLostRelayRoundTripsUntilUdpIsGivenUp) {
    CQualityOfService meter(&m_client);
    SocketServerStart start = Parameters();
    start.meter = &meter;
    ASSERT_TRUE(StartLink(start));
    AttachPipe();
    AnsweringRelay();
    EXPECT_EQ(Logged(L"Connection status: Excellent"), 1u);
    m_service.EchoRelay(false);

    ASSERT_NE(TickWhen([&] { return RelayKeepAlives() == 2; }, 1000, 60000), 0u);
    EXPECT_EQ(Logged(L"Connection status: Bad"), 0u);
    ASSERT_NE(TickWhen([&] { return RelayKeepAlives() == 3; }, 1000, 60000), 0u);
    EXPECT_EQ(Logged(L"Connection status: Bad"), 1u);
    ASSERT_NE(TickWhen([&] { return Logged(L"Relay is unreliable") == 1; }, 1000, 60000), 0u);
    EXPECT_EQ(Logged(L"Connection status: Error"), 1u);

    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    AdvanceBy(80);
    ServiceSays(test::KeepAliveEnvelope("snka"));
    EXPECT_EQ(Logged(L"Connection status: Excellent"), 2u);
}

// A paused relay keep-alive is not sent, nor given up; the resume counts as an answer, so that the retries run
// from it rather than from the answer before the pause.
TEST_F(LinkKeepAliveTest, APausedRelayKeepAliveWaitsForTheResume) {
    ASSERT_TRUE(StartLink());
    AnsweringRelay();
    m_service.EchoRelay(false);
    m_link->PauseRelayKeepAlive();
    RunFor(120000, 5000);
    EXPECT_EQ(RelayKeepAlives(), 1u);
    EXPECT_TRUE(m_link->IsUdpReliable());

    m_link->ResumeRelayKeepAlive();
    AdvanceBy(kCycleMs);
    EXPECT_EQ(Logged(L"sending RL keep-alive via udp"), 2u);
    const std::uint64_t resumed = Now();
    EXPECT_EQ(TickWhen([&] { return Logged(L"Relay is unreliable") == 1; }, 1000, 60000), resumed + 25000);
    EXPECT_EQ(RelayKeepAlives(), 6u);
}

// A reset makes both keep-alives due at once and restores the configured supernode period, which the ladder had
// shortened; the new periods apply from then on.
TEST_F(LinkKeepAliveTest, AResetOfThePeriodsMakesBothKeepAlivesDue) {
    StartWithSupernode();
    AnsweringRelay();
    m_service.EchoRelay(false);
    ASSERT_EQ(PipeKeepAlives(), 1u);
    AdvanceTo(Now() + kAnswerWaitMs + kCycleMs);
    ASSERT_EQ(m_subscription.Unresponsive(), 1);
    ASSERT_EQ(Logged(NextPeriodLine(150000, kSupernodePeriodMs)), 1u);
    ASSERT_EQ(RelayKeepAlives(), 1u);

    m_link->ResetKeepAlivePeriods(60000, 10000, 20000, 5000);
    EXPECT_EQ(Logged(L"Dispatcher: reset KA periods to 60s / 20s"), 1u);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 2u);
    EXPECT_EQ(RelayKeepAlives(), 2u);
    m_link->PauseRelayKeepAlive();

    ServiceSays(test::KeepAliveEnvelope("snka"));
    const std::uint64_t answered = Now();
    AdvanceTo(answered + 60000 - kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 2u);
    AdvanceBy(kCycleMs);
    EXPECT_EQ(PipeKeepAlives(), 3u);
    AdvanceTo(Now() + kAnswerWaitMs + kCycleMs);
    EXPECT_EQ(m_subscription.Unresponsive(), 2);
    EXPECT_EQ(Logged(NextPeriodLine(50000, 60000)), 1u);
}

// TCP-only, given at the start or switched to, sends no relay keep-alive and tells the client once; it lasts until
// the next start.
TEST_F(LinkKeepAliveTest, TcpOnlyLastsForTheRun) {
    SocketServerStart tcpOnly = Parameters();
    tcpOnly.tcpOnly = true;
    ASSERT_TRUE(StartLink(tcpOnly));
    m_link->RestartRlKeepAlive(m_service.UdpLocation());
    RunFor(60000, 5000);
    EXPECT_EQ(RelayKeepAlives(), 0u);
    m_link->SwitchToTcpOnly(true);
    EXPECT_EQ(m_client.Calls("OnUdpDisabled"), 0u);

    ASSERT_TRUE(m_link->Stop());
    ASSERT_TRUE(StartLink());
    AnsweringRelay();
    m_link->SwitchToTcpOnly(false);
    EXPECT_FALSE(m_link->IsUdpReliable());
    EXPECT_EQ(m_client.Calls("OnUdpDisabled"), 1u);
    EXPECT_FALSE(std::get<0>(m_client.LastArgs<bool>("OnUdpDisabled")));
    m_link->SwitchToTcpOnly(true);
    EXPECT_EQ(m_client.Calls("OnUdpDisabled"), 1u);
    RunFor(60000, 5000);
    EXPECT_EQ(RelayKeepAlives(), 1u);
}

// A stop forgets both keep-alive addresses: the next run sends no keep-alive until the client node names them again.
TEST_F(LinkKeepAliveTest, AStopForgetsTheKeepAliveAddresses) {
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    m_link->RestartRlKeepAlive(m_service.UdpLocation());
    ASSERT_TRUE(StartLink());
    EXPECT_EQ(Logged(L"KA init status: SNKA - enabled, RLKA - enabled"), 1u);
    ASSERT_TRUE(m_link->Stop());

    ASSERT_TRUE(StartLink());
    AttachPipe();
    EXPECT_EQ(Logged(L"KA init status: SNKA - disabled, RLKA - disabled"), 1u);
    const std::size_t relayKeepAlives = RelayKeepAlives();
    RunFor(300000, 5000);
    EXPECT_EQ(PipeKeepAlives(), 0u);
    EXPECT_EQ(RelayKeepAlives(), relayKeepAlives);
}

}  // namespace
