#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "messaging/CMessageBase.h"

class CNetworkJob;

namespace MESSAGING {

// The end of the capture chain for one recipient of a transmission. On the capture thread each encoded packet is
// recorded and sent at once through the supernode link to the recipient's location; while the location or the
// link is unknown, packets wait in the store, and once the transmission has ended the manager drains what is left
// at one packet per packet duration. Keeps the counters of its statistics line, the duration limit and the
// history hand-over.
class CMessageOut : public CMessageBase {
public:
    // The largest number of packets a message sends: the packet id of a media frame has 16 bits.
    static constexpr std::uint32_t kMaxPackets = 65535;

    CMessageOut(CClient* controller, Services services, const Item& recipient, std::shared_ptr<CSocketServer> sender);
    ~CMessageOut() override;

    // An outgoing message is not stopped by its chain.
    void Detach() override;
    void ProcessBuffer(AudioBufferDesc buffer) override;
    // The background drain.
    void Pull() override;
    int ReservedQuery() override;
    void Finish() override;
    std::shared_ptr<CAudioChain> CreateChains(const CAudioFormat& format) override;
    void SetChain(const std::shared_ptr<CAudioChain>& chain) override;
    void ReleaseChain() override;
    void SetTag(const std::string& tag) override;
    std::string GetTag() override;
    bool IsPlaybackDone() override;
    bool IsIdle() override;
    // 65535 packets sent, or (but for an emergency) the duration limit.
    bool IsLimitReached() override;

    void SetConnectJob(const std::shared_ptr<CNetworkJob>& job);
    void CancelConnect();
    // Set by the controller on the job runner's thread, read when the message ends.
    void SetConnected(bool connected) { m_connected = connected; }
    bool IsConnected() const { return m_connected; }
    std::uint32_t GetSentCount();
    // Every piece the message was given to send, in order, for a resend.
    std::vector<PIECE> CopySentPieces();
    std::uint32_t GetMaxDurationMs() const { return m_maxDurationMs; }

private:
    bool LimitReachedLocked() const;
    void SendLocked(const PIECE& piece, std::uint64_t now);
    void NoteHistoryReadyLocked();
    void HandOverHistory();
    void LogStatistics();

    std::shared_ptr<CAudioChain> m_chain;
    std::string m_tag;
    std::list<PIECE> m_sentPieces;
    std::uint32_t m_maxDurationMs = 0;
    std::weak_ptr<CNetworkJob> m_connectJob;
    std::atomic<bool> m_connected{false};
};

}  // namespace MESSAGING
