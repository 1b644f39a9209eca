#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "messaging/CMessageBase.h"

class CAudioDecipher;

namespace Crypt {
class CRsa;
}

namespace MESSAGING {

// One received voice message. Packets reach it on the link's receiving thread: deciphered, stored by packet index,
// and, once the decoder's prefill is buffered, the manager hears that it may start. While it plays, the manager's
// 10 ms clock pulls it: stored packets feed the decoder while it needs data, and the last one carries the end of
// playback. At its end it logs its network statistics and completes its history record. A tunnel message numbers
// its packets from a base. The history replay is one built with the replay constructor (live clear).
class CMessageIn : public CMessageBase {
public:
    // No index a media frame can carry reaches this: a peer cannot make the store grow further.
    static constexpr std::uint32_t kIndexLimit = 65536;
    // The format every packet is handed to the decoder with.
    static const CAudioFormat kPacketFormat;

    CMessageIn(CClient* controller, Services services, const Item& recipient, std::shared_ptr<CSocketServer> sender,
               bool live);
    CMessageIn(CClient* controller, Services services);
    ~CMessageIn() override;

    void ProcessBuffer(AudioBufferDesc buffer) override;
    // Feeds the decoder; on the manager's thread.
    void Pull() override;
    int ReservedQuery() override;
    // Deciphered first.
    void SetHeader(const AudioHeaderDesc& header) override;
    void SetChainHead(const std::shared_ptr<CAudioFilter>& decoder) override;
    void Finish() override;
    int GetMissingPercent(std::uint32_t expected) override;
    int GetGapPercent() override;
    // Steps the cursor back over what the decoder holds, to be replayed.
    void Pause() override;
    void Resume() override;
    std::uint32_t GetPlayPosition() override;
    std::shared_ptr<CAudioChain> CreateChains(const CAudioFormat& format) override;
    void ReleaseChain() override;
    void AdoptPackets(CMessageBase& other) override;
    bool OnTunnelPacketNumber(std::uint32_t& number) override;
    bool IsNearPacketNumber(std::uint32_t number) override;
    void Rewind() override;
    void SetPlaying(bool start) override;
    bool CheckTimeout() override;
    bool IsPlaybackDone() override;
    bool IsAtLastPacket() override;

    // False, keeping no decipher, when the content key cannot be restored.
    bool SetupDecipher(const std::string& initString, Crypt::CRsa* rsa);
    void SetEndNotify(std::shared_ptr<ISoundBufferPlayCallback> notify);
    void SetBufferCallback(std::shared_ptr<ISoundBufferPlayCallback> callback);
    // The next message of a tunnel, made from this one, its template.
    std::shared_ptr<CMessageIn> CloneForTunnel();
    std::uint32_t GetTunnelBase();
    std::uint32_t GetFirstIndex();
    std::uint32_t GetPrefillPackets();
    // The packets stored, each counted once.
    std::uint32_t GetStoredPacketCount();
    bool IsReadyToStart();

private:
    // What the receiving path stored of one packet.
    struct Arrival {
        bool drop = false;
        bool stored = false;
        // The feed had passed the packet's position when it was stored: only the late feed can still play it.
        bool behindCursor = false;
    };
    // Steps 4 to 7 of the receiving path, under the lock.
    Arrival StoreLocked(const AudioBufferDesc& buffer);
    bool GrowsTooFar(std::uint32_t index, std::uint32_t stored);
    void LogStrangePacket(std::uint32_t index, std::uint32_t stored, bool dropped);
    void FeedLatePacket(const std::shared_ptr<CAudioFilter>& decoder, const AudioBufferDesc& buffer, bool behindCursor);
    void CheckReadiness(const std::shared_ptr<CAudioFilter>& decoder, const AudioBufferDesc& buffer);
    std::shared_ptr<ISoundBufferPlayCallback> FeedDecoderLocked(CAudioFilter& decoder);
    // The early holder's pieces but its last, under both locks.
    void TakeEarlyPiecesLocked(const PieceStore& source, const PIECE& last);
    void LogStatisticsAndEndHistory();
    AudioBufferDesc Deciphered(AudioBufferDesc buffer);

    std::uint32_t m_progressTick = 0;
    std::uint32_t m_tunnelBase = 0;
    std::shared_ptr<CAudioDecipher> m_decipher;
    std::shared_ptr<CAudioChain> m_chain;
    std::shared_ptr<ISoundBufferPlayCallback> m_endNotify;
    std::shared_ptr<ISoundBufferPlayCallback> m_bufferCallback;
    std::uint32_t m_prefillPackets = 0;
    std::uint32_t m_firstIndex = 0;
    std::atomic<bool> m_pulling{false};
    bool m_wasLive = false;
};

}  // namespace MESSAGING
