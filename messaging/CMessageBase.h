#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioFilter.h"
#include "audio/IVoiceMessageNode.h"
#include "foundation/CLock.h"
#include "messaging/Piece.h"
#include "messaging/RecipientHolder.h"
#include "messaging/Services.h"
#include "net/CNetworkLocation.h"
#include "platform/kernel/Time.h"

class CAudioChain;
class CClient;
class CCrosslinkMsgDetails;
class CHistoryItem;
class CSocketServer;
class CConnection;

namespace MESSAGING {

// One voice message in flight, itself a node of the audio graph: the capture chain pushes encoded packets into an
// outgoing message, an incoming message pushes received packets into its decoder. It carries the message's
// identity, its recipients, the location it goes to, the shared store of its packets, counters and time stamps for
// statistics and time-outs, the flags of its life and the history item that records it. Held by shared pointers.
//
// The lock guards the store, the cursor, the counters, the time stamps and the location. Under it a message calls
// only its decoder, the media send with the history's notice of it and the manager's playing-set query.
class CMessageBase : public CAudioFilter, public IVoiceMessageNode {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Store = std::shared_ptr<PieceStore>;

    CMessageBase(CClient* controller, Services services, const Item& recipient, std::shared_ptr<CSocketServer> sender,
                 bool live);
    // The history replay's: no recipient, no sender, live clear.
    CMessageBase(CClient* controller, Services services);
    ~CMessageBase() override;
    CMessageBase(const CMessageBase&) = delete;
    CMessageBase& operator=(const CMessageBase&) = delete;

    // The audio graph's operations. A message is never started as a filter; `Stop` sets the cursor past the
    // store.
    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override;
    void Stop() override;
    void Detach() override;
    void SetDestination(const std::weak_ptr<CAudioFilter>& destination) override;
    bool IsSource() override;
    void ReservedHook() override;
    void SetSource(const std::weak_ptr<CAudioFilter>& source) override;
    void Flush() override;
    void Reset() override;
    bool IsReady() override;
    void Pull() override;
    bool NeedsData() override;
    int GetBuffered() override;
    void SetHeader(const AudioHeaderDesc& header) override;
    AudioHeaderDesc GetHeader() override;
    std::uint32_t GetPacketDuration() override;
    int GetPrefill() override;
    void SetJitterMode(bool on) override;
    int GetPacketCount() override;

    // IVoiceMessageNode: no kind of message asks the splitter for its end.
    void SetChain(const std::shared_ptr<CAudioChain>& chain) override;
    bool WantsEndNotification() override;
    virtual void ReleaseChain();
    virtual std::shared_ptr<CAudioChain> CreateChains(const CAudioFormat& format);

    virtual void SetConnection(std::shared_ptr<CConnection> connection);
    virtual void SetRecipient(const Item& item);
    // Marks the item an outgoing recipient.
    virtual void AddRecipient(const Item& item);
    virtual void RemoveRecipient(const Item& item);
    virtual std::uint32_t GetRecipientCount();
    virtual Item GetRecipient();
    // A stored TCP location gives way to any UDP one, a stored UDP one only to a UDP one of better (smaller) rank.
    virtual void SetLocation(const CNetworkLocation& location);
    virtual CNetworkLocation GetLocation();
    virtual std::string GetMessageId();
    virtual void SetMessageId(const std::string& id);
    virtual std::string GetCodecName();
    virtual void SetCodecName(const std::string& name);
    virtual std::shared_ptr<CAudioFilter> GetChainHead();
    virtual void SetChainHead(const std::shared_ptr<CAudioFilter>& head);
    virtual void Finish();
    virtual bool IsFinished();
    // packetDuration × stored pieces when the packet duration is known, else the span of the packets' times.
    virtual std::uint32_t GetDuration();
    virtual int GetMissingPercent(std::uint32_t expected);
    virtual int GetGapPercent();
    virtual bool IsPlaying();
    virtual void Pause();
    virtual void Resume();
    virtual bool IsPaused();
    virtual std::uint32_t GetPlayPosition();
    virtual void SetPacketDuration(std::uint32_t ms);
    // Shares the other message's store.
    virtual void AdoptPackets(CMessageBase& other);
    virtual bool OnTunnelPacketNumber(std::uint32_t& number);
    virtual bool IsNearPacketNumber(std::uint32_t number);
    virtual void Rewind();
    virtual void SetTag(const std::string& tag);
    virtual std::string GetTag();
    virtual void SetPlaying(bool start);
    // Finishes an idle message that is not finished yet.
    virtual bool FinishIfIdle();
    // Whether the manager may remove the message.
    virtual bool CheckTimeout();
    virtual bool IsPlaybackDone();
    virtual void SetCursor(std::uint32_t position);
    virtual bool IsIdle();
    virtual bool IsAtLastPacket();
    virtual bool IsLimitReached();

    // Milliseconds since the last activity (lower 32 bits).
    std::uint32_t IdleMs();
    void SetUid(const std::string& uid) { m_uid = uid; }
    const std::string& Uid() const { return m_uid; }
    void SetEid(const std::string& eid) { m_eid = eid; }
    const std::string& Eid() const { return m_eid; }
    void SetEmergencyId(const std::string& id) { m_emergencyId = id; }
    const std::string& EmergencyId() const { return m_emergencyId; }
    const std::string& LocalId() const { return m_localId; }
    std::wstring GetAuthor() const { return m_author; }
    std::wstring GetAuthorFullName() const { return m_authorFullName; }
    void SetAuthor(const std::wstring& author) { m_author = author; }
    void SetAuthorFullName(const std::wstring& name) { m_authorFullName = name; }
    // Keeps the item, whose id becomes the local id.
    void SetHistoryItem(const std::shared_ptr<CHistoryItem>& item, bool handedOver);
    std::shared_ptr<CHistoryItem> GetHistoryItem(bool* handedOver = nullptr);
    // Sets the delivery status of the message's history item, when it has one; called without the lock held.
    void SetHistoryDeliveryStatus(std::uint32_t status);
    std::vector<Item> GetRecipients();
    // One of the recipients (`contact`, or any for none) has incoming activity.
    bool HasActiveRecipient(const Item& contact = nullptr);
    bool HasHistoryItem();
    bool HasStoredPackets();
    // A copy of the store taken under the lock, for the history's record of the message; the copies share the
    // payloads, and the slots of packets that never came stay empty.
    PieceStore CopyStoredPackets();
    Item GetAttachedItem() const { return m_attachedItem.lock(); }
    Item GetSecondAttachedItem() const { return m_secondAttachedItem.lock(); }
    Item GetLinkedItem() const { return m_linkedItem.lock(); }
    std::weak_ptr<BUDDY_::CItem> GetLinkedItemRef() const { return m_linkedItem; }
    void SetLinkedItem(const Item& item) { m_linkedItem = item; }
    void SetAttachedItems(const Item& attached, const Item& secondAttached);
    void SetDisplaySource(std::shared_ptr<void> source) { m_displaySource = std::move(source); }
    // The sub-channel a channel message was sent to.
    void SetAttachedItem(const Item& item) { m_attachedItem = item; }
    // The cross-network details of a message from a linked network; the history item takes them.
    void SetCrosslink(std::shared_ptr<CCrosslinkMsgDetails> details);
    std::shared_ptr<CCrosslinkMsgDetails> GetCrosslink();
    // The incoming message this outgoing one interrupted: paused, replayed from its store later.
    void SetInterruptedMessage(const std::shared_ptr<CMessageBase>& message);
    void ResumeInterrupted();
    // Takes the audio of another message (for a resend).
    void CopyAudioFrom(CMessageBase& other);
    void DiscardPackets();
    plat::FILETIME GetCreated();
    // The time the signalling gives the message (when it was sent), in place of its arrival.
    void SetCreated(const plat::FILETIME& time);
    bool IsLive() const { return m_live; }
    // A message the signalling announces as recorded rather than spoken now.
    void SetNotLive() { m_live = false; }
    bool IsViaTunnel() const { return m_viaTunnel; }
    void SetViaTunnel(bool on) { m_viaTunnel = on; }
    bool HasTriedToStart() const { return m_triedToStart; }
    void SetTriedToStart(bool on) { m_triedToStart = on; }
    bool WasPlayed() const { return m_played; }
    void SetPlayed(bool on) { m_played = on; }
    bool IsDiscarded() const { return m_discarded; }
    bool IsQueued() const { return m_queued; }
    void SetQueued(bool on) { m_queued = on; }
    // Put aside before its first start: the queue's turn prepares and starts it afresh.
    bool IsDeferredStart() const { return m_deferredStart; }
    void SetDeferredStart(bool on) { m_deferredStart = on; }
    std::uint32_t GetCursor();
    std::uint32_t GetStoredCount();
    std::uint32_t GetTotalDuration();
    std::uint32_t GetHighestIndex();
    // The flags word of the failed-chain line.
    std::uint32_t FlagsWord() const;

protected:
    THREAD_MISC::CLock& MessageLock() { return m_lock; }
    CClient* Controller() const { return m_controller; }
    const Services& Svc() const { return m_services; }
    std::shared_ptr<CMessageBase> SharedMessage();
    // Stored pieces; with the lock held.
    std::uint32_t StoredLocked() const { return static_cast<std::uint32_t>(m_store->size()); }

    std::shared_ptr<CSocketServer> m_sender;
    std::shared_ptr<CAudioFilter> m_chainHead;
    CNetworkLocation m_location;
    std::string m_messageId;
    std::string m_codecName;
    std::uint64_t m_lastActivity = 0;
    std::uint64_t m_lastSend = 0;
    std::uint64_t m_firstPacketTime = 0;
    std::uint64_t m_lastPacketTime = 0;
    std::uint32_t m_packetCount = 0;
    std::uint32_t m_highestIndex = UINT32_MAX;
    // The flags and the packet duration are read without the lock on the threads that handle the message.
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_triedToStart{false};
    std::atomic<bool> m_viaTunnel{false};
    std::atomic<bool> m_live{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_played{false};
    std::atomic<bool> m_historyHandedOver{false};
    std::atomic<bool> m_discarded{false};
    std::atomic<bool> m_queued{false};
    std::atomic<bool> m_deferredStart{false};
    Store m_store;
    AudioHeaderDesc m_header;
    std::uint32_t m_cursor = 0;
    plat::FILETIME m_created{};
    std::atomic<std::uint32_t> m_packetDuration{0};
    std::uint32_t m_totalPackets = 0;
    std::uint32_t m_totalDuration = 0;
    std::shared_ptr<CHistoryItem> m_historyItem;

private:
    CClient* m_controller;
    const Services m_services;
    RecipientHolder m_recipients;
    std::shared_ptr<CConnection> m_connection;
    THREAD_MISC::CLock m_lock;
    std::string m_uid;
    std::string m_eid;
    std::string m_localId;
    std::string m_emergencyId;
    std::wstring m_author;
    std::wstring m_authorFullName;
    std::shared_ptr<void> m_displaySource;
    std::shared_ptr<CCrosslinkMsgDetails> m_crosslink;
    std::weak_ptr<CMessageBase> m_interrupted;
    std::weak_ptr<BUDDY_::CItem> m_linkedItem;
    std::weak_ptr<BUDDY_::CItem> m_attachedItem;
    std::weak_ptr<BUDDY_::CItem> m_secondAttachedItem;
};

}  // namespace MESSAGING
