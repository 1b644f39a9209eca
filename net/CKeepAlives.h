#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/SharedBytes.h"
#include "net/CNetworkLocation.h"

class CClient;
class CQualityOfService;
class IKeepAliveLink;
struct SocketServerStart;

// The keep-alives of the supernode link. Towards the supernode a keep-alive envelope goes over the pipe (or as a
// datagram) and expects an answer; a supernode that stops answering is reported, and the interval is shortened
// step by step. Towards the relay a small datagram is sent that the relay echoes; a relay that stops echoing makes
// the link give up UDP for the rest of the run. The steps and the answers run on the link's receiving thread; the
// client node changes periods, addresses and the pause from its own threads. Every value is kept under one lock,
// which is never held while sending, logging or calling out.
class CKeepAlives {
public:
    CKeepAlives(CClient* client, IKeepAliveLink& link);

    // A run begins: its periods, relay datagram, meter and TCP-only flag; UDP is not reliable yet.
    void StartRun(const SocketServerStart& start);
    // The run ended: no meter, no addresses.
    void StopRun();
    // The receiving thread begins: every clock at now. Gives whether the supernode and relay keep-alives are on.
    std::pair<bool, bool> BeginThread(SharedBytes envelope);

    void ResetPeriods(std::uint32_t supernodePeriod, std::uint32_t supernodeExtraTime, std::uint32_t relayPeriod,
                      std::uint32_t relayExtraTime);
    void RestartSupernode(const CNetworkLocation& location);
    void RestartRelay(const CNetworkLocation& location);
    void PauseRelay();
    void ResumeRelay();
    void SwitchToTcpOnly(bool sendStatus);
    bool IsUdpReliable() const;
    bool IsTcpOnly() const;
    // Gives the AL-received flag and clears it.
    bool TakeAlReceived();
    void SetAlReceived();

    // Whether a datagram came from the supernode's or the relay's address.
    bool IsFromService(const sockaddr_in& source) const;
    bool IsRelayEcho(std::span<const std::uint8_t> datagram) const;
    void OnRelayAnswer();
    void OnSupernodeAnswer(bool envelope);
    // Echoes the supernode's "AL " datagram to it.
    void OnAlNotification(std::span<const std::uint8_t> datagram);
    // Bytes arrived on the pipe.
    void OnPipeData();
    // The pipe ended and was reported: the answer to a keep-alive sent on it can no longer come.
    void OnPipeEnded();

    // One cycle of the receiving thread, with its run's stop flag: the relay step, the supernode step and the
    // meter's resume. Gives whether the supernode turned out unresponsive, which the link reports to its
    // subscription.
    [[nodiscard]] bool RunCycle(const std::atomic<bool>& stop);
    // The tick from which RunCycle has something to do; net::kNeverDue when nothing falls due by itself.
    std::uint64_t NextDue() const;
    // Whether the supernode's answer to a keep-alive is awaited.
    bool AwaitsSupernodeAnswer() const;

private:
    enum class RelayAction { None, Send, Unreliable };

    RelayAction TakeRelayAction(bool& retrying, bool& minusOneSample);
    void SendRelayKeepAlive(bool retrying, bool minusOneSample);
    void RelayStep();
    bool SupernodeStep(const std::atomic<bool>& stop);
    bool SendSupernodeKeepAlive(const std::atomic<bool>& stop);
    void OnSupernodeUnresponsive();
    std::uint64_t NextSupernodeDue() const;
    void ResumeMeter();
    void SetClocksToNow(std::uint64_t now);

    CClient* m_client;
    IKeepAliveLink& m_link;
    mutable THREAD_MISC::CLock m_lock;

    std::uint32_t m_configuredSupernodePeriod;
    std::uint32_t m_supernodePeriod;
    std::uint32_t m_supernodeTimeout;
    std::uint32_t m_relayPeriod;
    std::uint32_t m_relayTimeout;

    std::uint64_t m_lastSupernodeAnswer = 0;
    std::uint64_t m_nextSupernodeKeepAlive = 0;
    std::uint64_t m_supernodeKeepAliveSent = 0;
    std::uint64_t m_answerClock = 0;
    std::uint64_t m_lastRelayAnswer = 0;
    std::uint64_t m_nextRelayKeepAlive = 0;
    std::uint64_t m_relayKeepAliveSent = 0;

    bool m_supernodeEnabled = false;
    bool m_relayEnabled = false;
    bool m_waitingForSupernode = false;
    bool m_relayRetrying = false;
    std::uint32_t m_relayRetryCount = 0;
    bool m_relayPaused = false;
    bool m_udpReliable = false;
    bool m_tcpOnly = false;
    bool m_alReceived = false;
    bool m_meterResumePending = false;

    CNetworkLocation m_supernode;
    CNetworkLocation m_relay;
    SharedBytes m_envelope;
    std::vector<std::uint8_t> m_relayDatagram;
    CQualityOfService* m_meter = nullptr;
};
