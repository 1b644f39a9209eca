/*
 * Decides when keep-alives go to the supernode and the relay, and what a missing answer leads to.
 * RunCycle takes the relay step, then the supernode step, then the meter's pending reset, and
 * NextDue gives the tick at which the next cycle has work. The steps choose their action from the
 * clocks under the lock, send with the lock released, and take it again to record the outcome.
 * Answers clear the waiting state and move the next send a full period ahead. Giving up the relay
 * leads to TCP-only mode, which only a new StartRun can undo.
 */
#include "net/CKeepAlives.h"

#include <algorithm>
#include <array>

#include "client/CClient.h"
#include "foundation/Clocks.h"
#include "net/CQualityOfService.h"
#include "net/CSocketServer.h"
#include "net/DueTicks.h"
#include "net/IKeepAliveLink.h"
#include "net/LinkLog.h"
#include "platform/net/Winsock.h"

namespace {

// The four defaults apply until StartRun or ResetPeriods sets other values.
constexpr std::uint32_t kDefaultSupernodePeriodMs = 230000;
constexpr std::uint32_t kDefaultSupernodeTimeoutMs = 260000;
constexpr std::uint32_t kDefaultRelayPeriodMs = 30000;
constexpr std::uint32_t kDefaultRelayTimeoutMs = 60000;
constexpr std::uint64_t kRelayRetryIntervalMs = 5000;
constexpr std::uint32_t kRelayRetries = 3;
constexpr std::uint64_t kAnswerWaitMs = 20000;
// The shorter supernode periods an unresponsive supernode steps down through.
constexpr std::array<std::uint32_t, 14> kLadder = {5000,  10000,  15000,  20000,  30000,  50000,  60000,
                                                   90000, 120000, 150000, 240000, 300000, 600000, 900000};

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

bool IsSent(ConnectionResult result) {
    return result == ConnectionResult::Success || result == ConnectionResult::InProgress;
}

// The inner minimum turns a send time later than now into a trip of 0 instead of an unsigned wrap;
// the outer one keeps the result within an int.
int RoundTrip(std::uint64_t now, std::uint64_t sent) {
    return static_cast<int>(std::min<std::uint64_t>(now - std::min(now, sent), INT32_MAX));
}

}  // namespace

CKeepAlives::CKeepAlives(CClient* client, IKeepAliveLink& link)
    : m_client(client),
      m_link(link),
      m_configuredSupernodePeriod(kDefaultSupernodePeriodMs),
      m_supernodePeriod(kDefaultSupernodePeriodMs),
      m_supernodeTimeout(kDefaultSupernodeTimeoutMs),
      m_relayPeriod(kDefaultRelayPeriodMs),
      m_relayTimeout(kDefaultRelayTimeoutMs) {}

void CKeepAlives::StartRun(const SocketServerStart& start) {
    THREAD_MISC::CGuard guard(m_lock);
    m_configuredSupernodePeriod = start.supernodePeriod;
    m_supernodePeriod = start.supernodePeriod;
    // A time-out is the period plus the extra time, so it outlasts the period: 230000 and 30000
    // give 260000.
    m_supernodeTimeout = start.supernodePeriod + start.supernodeExtraTime;
    m_relayPeriod = start.relayPeriod;
    m_relayTimeout = start.relayPeriod + start.relayExtraTime;
    m_relayRetryCount = 0;
    m_udpReliable = false;
    m_relayPaused = false;
    m_meterResumePending = false;
    m_alReceived = false;
    m_tcpOnly = start.tcpOnly;
    // The datagram is "RL" followed by the run's token. IsRelayEcho compares whole datagrams with
    // it, so an echo carrying another token is not accepted.
    m_relayDatagram.assign({'R', 'L'});
    m_relayDatagram.insert(m_relayDatagram.end(), start.relayToken.begin(), start.relayToken.end());
    m_meter = start.meter;
}

// With both keep-alives off and the meter gone, NextDue gives net::kNeverDue.
void CKeepAlives::StopRun() {
    THREAD_MISC::CGuard guard(m_lock);
    m_meter = nullptr;
    m_supernode = CNetworkLocation{};
    m_relay = CNetworkLocation{};
    m_supernodeEnabled = false;
    m_relayEnabled = false;
}

std::pair<bool, bool> CKeepAlives::BeginThread(SharedBytes envelope) {
    THREAD_MISC::CGuard guard(m_lock);
    m_envelope = std::move(envelope);
    const std::uint64_t now = GetTickCount64Ms();
    // Clocks at now make the enabled keep-alives due at once and keep time before the thread began
    // from counting as silence.
    SetClocksToNow(now);
    m_answerClock = now;
    m_waitingForSupernode = false;
    m_relayRetrying = false;
    return {m_supernodeEnabled, m_relayEnabled};
}

void CKeepAlives::SetClocksToNow(std::uint64_t now) {
    m_lastSupernodeAnswer = m_nextSupernodeKeepAlive = m_supernodeKeepAliveSent = now;
    m_lastRelayAnswer = m_nextRelayKeepAlive = m_relayKeepAliveSent = now;
}

void CKeepAlives::ResetPeriods(std::uint32_t supernodePeriod, std::uint32_t supernodeExtraTime,
                               std::uint32_t relayPeriod, std::uint32_t relayExtraTime) {
    net::LogLink(m_client, kLogInfo, L"Dispatcher: reset KA periods to %ds / %ds", supernodePeriod / 1000,
                 relayPeriod / 1000);
    THREAD_MISC::CGuard guard(m_lock);
    m_configuredSupernodePeriod = supernodePeriod;
    // Going back to the configured period undoes the steps taken down the ladder. An answer still
    // awaited stays awaited, so the supernode's next send waits for it or for its time-out.
    m_supernodePeriod = supernodePeriod;
    m_supernodeTimeout = supernodePeriod + supernodeExtraTime;
    m_relayPeriod = relayPeriod;
    m_relayTimeout = relayPeriod + relayExtraTime;
    m_relayRetryCount = 0;
    SetClocksToNow(GetTickCount64Ms());
}

void CKeepAlives::RestartSupernode(const CNetworkLocation& location) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_supernode = location;
        // An unusable location turns the keep-alive off. Only the time of the last answer is
        // renewed; the next send keeps its place.
        m_supernodeEnabled = location.IsUsable();
        m_lastSupernodeAnswer = GetTickCount64Ms();
    }
    net::LogLink(m_client, kLogInfo, L"SNKA enabled and restarted");
}

void CKeepAlives::RestartRelay(const CNetworkLocation& location) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_relay = location;
        // In a TCP-only run the location is stored, but the relay step still sends nothing.
        m_relayEnabled = location.IsUsable();
        m_lastRelayAnswer = GetTickCount64Ms();
    }
    net::LogLink(m_client, kLogInfo, L"RLKA enabled and restarted");
}

void CKeepAlives::PauseRelay() {
    THREAD_MISC::CGuard guard(m_lock);
    m_relayPaused = true;
}

void CKeepAlives::ResumeRelay() {
    THREAD_MISC::CGuard guard(m_lock);
    // Without new clocks the pause would count as silence, and a relay that was being retried
    // could be given up at the first step after it. The next keep-alive is due at once.
    m_lastRelayAnswer = m_nextRelayKeepAlive = m_relayKeepAliveSent = GetTickCount64Ms();
    m_relayPaused = false;
}

void CKeepAlives::SwitchToTcpOnly(bool sendStatus) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (m_tcpOnly) {
            // Returning here lets the client hear of the switch at most once in a run, and not at
            // all from here when the run started as TCP-only.
            return;
        }
        m_tcpOnly = true;
        m_relayEnabled = false;
        m_udpReliable = false;
        // The supernode keep-alive falls due now; with UDP no longer reliable it can go only over
        // the pipe.
        m_nextSupernodeKeepAlive = GetTickCount64Ms();
        // The meter is left to ResumeMeter in the next cycle, so the samples are dropped on the
        // receiving thread whichever thread switches.
        m_meterResumePending = true;
    }
    if (m_client) {
        m_client->OnUdpDisabled(sendStatus);
    }
}

bool CKeepAlives::IsUdpReliable() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_udpReliable;
}

bool CKeepAlives::IsTcpOnly() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_tcpOnly;
}

bool CKeepAlives::TakeAlReceived() {
    THREAD_MISC::CGuard guard(m_lock);
    // Reading and clearing under one lock keeps a notification that comes in between from being
    // lost.
    return std::exchange(m_alReceived, false);
}

void CKeepAlives::SetAlReceived() {
    THREAD_MISC::CGuard guard(m_lock);
    m_alReceived = true;
}

bool CKeepAlives::IsFromService(const sockaddr_in& source) const {
    THREAD_MISC::CGuard guard(m_lock);
    // A location that is not usable matches nothing, so cleared addresses cannot claim a datagram.
    return (m_supernode.IsUsable() && SameAddress(source, m_supernode.address)) ||
           (m_relay.IsUsable() && SameAddress(source, m_relay.address));
}

bool CKeepAlives::IsRelayEcho(std::span<const std::uint8_t> datagram) const {
    THREAD_MISC::CGuard guard(m_lock);
    return std::ranges::equal(datagram, m_relayDatagram);
}

void CKeepAlives::OnRelayAnswer() {
    CQualityOfService* meter = nullptr;
    int roundTrip = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const std::uint64_t now = GetTickCount64Ms();
        m_lastRelayAnswer = now;
        roundTrip = RoundTrip(now, m_relayKeepAliveSent);
        meter = m_meter;
        // The echo replaces the short retry interval with the full period: with 30000, an echo at
        // tick 100000 puts the next send at 130000.
        m_nextRelayKeepAlive = now + m_relayPeriod;
        m_relayRetrying = false;
        // The first echo proves UDP works in this run, which also allows supernode keep-alives to
        // fall back to datagrams.
        m_udpReliable = true;
        m_relayRetryCount = 0;
    }
    if (meter) {
        meter->AddRelaySample(roundTrip);
    }
    net::LogLink(m_client, kLogInfo, L"   ***   receiving RL keep-alive");
}

void CKeepAlives::OnSupernodeAnswer(bool envelope) {
    CQualityOfService* meter = nullptr;
    int roundTrip = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const std::uint64_t now = GetTickCount64Ms();
        m_lastSupernodeAnswer = now;
        roundTrip = RoundTrip(now, m_supernodeKeepAliveSent);
        meter = m_meter;
        // The period stays on the ladder step last reached; an answer does not lengthen it again.
        m_nextSupernodeKeepAlive = now + m_supernodePeriod;
        m_waitingForSupernode = false;
    }
    if (meter) {
        meter->AddSupernodeSample(roundTrip);
    }
    net::LogLink(m_client, kLogInfo, envelope ? L"   ***   receiving SN keep-alive" : L"receiving SN keep-alive");
}

void CKeepAlives::OnAlNotification(std::span<const std::uint8_t> datagram) {
    net::LogLink(m_client, kLogInfo, L"   ***   receiving AL notification");
    CNetworkLocation supernode;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The address is copied so that the echo can be sent with the lock released.
        supernode = m_supernode;
        m_alReceived = true;
    }
    if (supernode.IsUsable()) {
        m_link.SendDatagram(datagram.data(), datagram.size(), supernode.address);
    }
}

void CKeepAlives::OnPipeData() {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_waitingForSupernode) {
        // Any bytes on the pipe show it is alive and restart the 20 s wait, but not the longer
        // time-out, which counts from the supernode's last real answer.
        m_answerClock = GetTickCount64Ms();
    }
}

void CKeepAlives::OnPipeEnded() {
    THREAD_MISC::CGuard guard(m_lock);
    m_waitingForSupernode = false;
}

bool CKeepAlives::RunCycle(const std::atomic<bool>& stop) {
    RelayStep();
    // The relay step may have told the client that UDP is given up.
    if (stop) {
        return false;
    }
    const bool unresponsive = SupernodeStep(stop);
    ResumeMeter();
    return unresponsive;
}

std::uint64_t CKeepAlives::NextDue() const {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_meterResumePending && m_meter) {
        // Tick 0 is already past, so a pending meter reset runs without waiting.
        return 0;
    }
    std::uint64_t due = net::kNeverDue;
    if (!m_tcpOnly && m_relayEnabled && !m_relayPaused) {
        due = m_nextRelayKeepAlive;
    }
    return m_supernodeEnabled ? std::min(due, NextSupernodeDue()) : due;
}

// Unanswered, the wait for the answer runs out 20 s after the answer clock, and the supernode's time-out since its
// last answer is looked at from the next keep-alive's time on. Called with the lock held.
std::uint64_t CKeepAlives::NextSupernodeDue() const {
    if (!m_waitingForSupernode) {
        return m_nextSupernodeKeepAlive;
    }
    // The added 1 matches the strict comparisons in SupernodeStep; without it the thread would
    // wake a tick early and find nothing to do. With an answer clock of 100000 the first limit is
    // 120001. The second matters when pipe data keeps moving the first.
    return std::min(m_answerClock + kAnswerWaitMs + 1,
                    std::max(m_nextSupernodeKeepAlive, m_lastSupernodeAnswer + m_supernodeTimeout + 1));
}

bool CKeepAlives::AwaitsSupernodeAnswer() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_supernodeEnabled && m_waitingForSupernode;
}

// What the relay step does now, decided under the lock; the sending and the switch to TCP-only happen outside it.
CKeepAlives::RelayAction CKeepAlives::TakeRelayAction(bool& retrying, bool& minusOneSample) {
    THREAD_MISC::CGuard guard(m_lock);
    const std::uint64_t now = GetTickCount64Ms();
    if (m_tcpOnly || !m_relayEnabled || now < m_nextRelayKeepAlive || m_relayPaused) {
        return RelayAction::None;
    }
    retrying = m_relayRetrying;
    // The first send leaves the count at 0 and only resends raise it. With the default periods and
    // no echo, sends go out at 0, 5, 10, 15 and 20 s, and at 25 s the count of 4 exceeds 3 and the
    // relay is given up. The time-out can end this sooner when the last echo is old enough.
    if (retrying && (m_relayRetryCount > kRelayRetries || now > m_lastRelayAnswer + m_relayTimeout)) {
        m_lastSupernodeAnswer = m_lastRelayAnswer = now;
        // Dropping the supernode's wait lets the keep-alive that SwitchToTcpOnly makes due go out
        // at once, instead of being held behind an older answer.
        m_waitingForSupernode = false;
        m_relayRetrying = false;
        return RelayAction::Unreliable;
    }
    // A resend means the previous keep-alive got no echo. It is sampled as -1 only after an
    // earlier echo, so a relay that has not yet answered in this run adds no such samples.
    minusOneSample = m_meter && retrying && m_udpReliable;
    return RelayAction::Send;
}

void CKeepAlives::RelayStep() {
    bool retrying = false;
    bool minusOneSample = false;
    switch (TakeRelayAction(retrying, minusOneSample)) {
        case RelayAction::None:
            return;
        case RelayAction::Unreliable:
            net::LogLink(m_client, kLogError, L"Relay is unreliable");
            SwitchToTcpOnly(true);
            return;
        case RelayAction::Send:
            SendRelayKeepAlive(retrying, minusOneSample);
            return;
    }
}

void CKeepAlives::SendRelayKeepAlive(bool retrying, bool minusOneSample) {
    CQualityOfService* meter = nullptr;
    std::vector<std::uint8_t> datagram;
    sockaddr_in relay{};
    {
        THREAD_MISC::CGuard guard(m_lock);
        meter = m_meter;
        datagram = m_relayDatagram;
        relay = m_relay.address;
    }
    if (minusOneSample && meter) {
        meter->AddRelaySample(-1);
    }
    const int sent = m_link.SendDatagram(datagram.data(), datagram.size(), relay);
    if (sent > 0) {
        net::LogLink(m_client, kLogInfo, L"   ***   %s RL keep-alive via udp, %d bytes sent",
                     retrying ? L"retrying" : L"sending", sent);
    } else {
        net::LogLink(m_client, kLogError, L"Failed to send RL keep-alive via udp, errcode=%X", plat::WSAGetLastError());
    }
    THREAD_MISC::CGuard guard(m_lock);
    const std::uint64_t now = GetTickCount64Ms();
    m_relayKeepAliveSent = now;
    // A failed send is recorded like an unanswered one: it is retried after at most 5 s and counts
    // towards giving up. A period shorter than 5 s is kept as it is.
    m_nextRelayKeepAlive = now + std::min<std::uint64_t>(m_relayPeriod, kRelayRetryIntervalMs);
    if (retrying) {
        ++m_relayRetryCount;
    }
    m_relayRetrying = true;
}

// Gives whether the supernode turned out unresponsive.
bool CKeepAlives::SupernodeStep(const std::atomic<bool>& stop) {
    bool due = false;
    bool overdue = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const std::uint64_t now = GetTickCount64Ms();
        if (!m_supernodeEnabled || now < m_nextSupernodeKeepAlive) {
            due = false;
        } else if (m_waitingForSupernode) {
            // While an answer is awaited no further keep-alive is sent, even when its time has
            // come; only the time-out is tested.
            overdue = now > m_lastSupernodeAnswer + m_supernodeTimeout;
        } else {
            due = true;
        }
    }
    if (overdue) {
        OnSupernodeUnresponsive();
        return true;
    }
    if (due && !SendSupernodeKeepAlive(stop)) {
        net::LogLink(m_client, kLogError, L"Failed to send snka");
        OnSupernodeUnresponsive();
        // The next attempt waits for the (shortened) period, as after a keep-alive that went unanswered: left due,
        // it would fail again in every cycle and report the supernode fifty times a second.
        THREAD_MISC::CGuard guard(m_lock);
        m_nextSupernodeKeepAlive = GetTickCount64Ms() + m_supernodePeriod;
        return true;
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        // This shorter wait is tested in each cycle that gets here, whether or not a send was due.
        // After a successful send above, the answer clock has just been set, so it does not fire
        // at once.
        overdue = m_supernodeEnabled && m_waitingForSupernode && GetTickCount64Ms() > m_answerClock + kAnswerWaitMs;
    }
    if (overdue) {
        OnSupernodeUnresponsive();
    }
    return overdue;
}

// Over the pipe when one is held, else as a datagram while UDP works; true when it went out.
bool CKeepAlives::SendSupernodeKeepAlive(const std::atomic<bool>& stop) {
    SharedBytes envelope;
    {
        THREAD_MISC::CGuard guard(m_lock);
        envelope = m_envelope;
    }
    const std::size_t length = envelope ? envelope->size() : 0;
    bool sent = false;
    if (const auto result = m_link.SendKeepAliveOnPipe(envelope, length, stop)) {
        net::LogLink(m_client, kLogInfo, L"   ***   sending SN keep-alive via pipe, result %d",
                     static_cast<int>(*result));
        // A send still in progress counts as sent, so the same envelope is not repeated as a
        // datagram.
        sent = IsSent(*result);
    }
    CNetworkLocation supernode;
    bool udp = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Read after the pipe attempt, so the fallback uses the UDP state and address as they are
        // now.
        udp = m_udpReliable && m_relayEnabled;
        supernode = m_supernode;
    }
    // The length test also covers a null envelope, whose length was set to 0, before it is
    // dereferenced.
    if (!sent && udp && length > 0) {
        const int bytes = m_link.SendDatagram(envelope->data(), length, supernode.address);
        if (bytes > 0) {
            net::LogLink(m_client, kLogInfo, L"   ***   sending SN keep-alive via udp, %d bytes sent", bytes);
            sent = true;
        } else {
            net::LogLink(m_client, kLogError, L"Failed to send SN keep-alive via udp, errcode=%X",
                         plat::WSAGetLastError());
        }
    }
    // On failure no clock moves here; SupernodeStep then sets the time of the next attempt.
    if (sent) {
        THREAD_MISC::CGuard guard(m_lock);
        const std::uint64_t now = GetTickCount64Ms();
        m_supernodeKeepAliveSent = now;
        m_answerClock = now;
        m_nextSupernodeKeepAlive = now + m_supernodePeriod;
        m_waitingForSupernode = true;
    }
    return sent;
}

void CKeepAlives::OnSupernodeUnresponsive() {
    std::uint32_t stepped = 0;
    std::uint32_t configured = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Finds the first step not below the current period; the one before it is the largest that
        // is strictly shorter. From 230000 that is 150000, then 120000, and so on down to 5000,
        // where the search gives the beginning and the period stays. The time-out is not shortened
        // along with it.
        const auto below = std::lower_bound(kLadder.begin(), kLadder.end(), m_supernodePeriod);
        if (below != kLadder.begin()) {
            stepped = m_supernodePeriod = *std::prev(below);
        }
        configured = m_configuredSupernodePeriod;
        // Both answer times and the relay's retries start afresh, so silence already reported is
        // not counted again.
        m_lastRelayAnswer = m_lastSupernodeAnswer = GetTickCount64Ms();
        m_relayRetrying = false;
        m_waitingForSupernode = false;
        m_relayRetryCount = 0;
    }
    if (stepped != 0) {
        net::LogLink(m_client, kLogInfo, L"Next snka timeout %d (config %d)", stepped, configured);
    }
    net::LogLink(m_client, kLogError, L"Supernode is inresponsive");
}

void CKeepAlives::ResumeMeter() {
    CQualityOfService* meter = nullptr;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Without a meter the request stays pending. It is cleared before the call below, so one
        // switch drops the samples once.
        if (!m_meterResumePending || !m_meter) {
            return;
        }
        m_meterResumePending = false;
        meter = m_meter;
    }
    meter->DropRelaySamples();
}
