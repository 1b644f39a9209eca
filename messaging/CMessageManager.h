#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioBufferDesc.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/CLock.h"
#include "messaging/PlayingSet.h"
#include "messaging/Services.h"
#include "platform/kernel/Types.h"

class CClient;
class CMessageTunnelManager;
class CSocketServer;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {

class CMessageBase;
class CMessageIn;
class CMessageOut;

// Every voice message in flight, and their clock ("MM" in its log lines). Outgoing messages and those still
// draining after a transmission sit under one lock, registered incoming messages and the early holders of media
// that came before its message under the other; the set of playing messages, the playback token and the
// pre-set-up tunnels stand beside them. The manager's own thread pulls every playing message every 10 ms and sleeps
// on its wake event while nothing plays.
//
// Threads: the UI thread (the controller), the capture thread (DeliverToOutgoing), the link's receiving thread
// (AddMessageIn, FindMessage, CreateFromTunnel, HoldEarlyPacket, TryStartMessage through a message), the manager's
// thread, the controller worker (BackgroundStep, Maintain) and the job runner. Lock order: the outgoing table before
// the incoming one, which is never held while the outgoing one is taken; a table before a message; a message or the
// incoming table before the playing set. The controller is called after the table locks are released, but for
// OnMessageOutInterrupted (DeliverToOutgoing), WakeWorker (FinishMessageOut, StopAllMessagesOut), PlayMessageNow
// through ResumeInterrupted (the kills), GetBuddyList (HoldEarlyPacket) and OnIncomingAudioEnd through SetPlaying
// (RemoveMessageIn). Messages leave the tables into local lists, so that none is freed under a table lock.
//
// Make it with make_shared: the messages it makes reach it through weak references.
class CMessageManager : public std::enable_shared_from_this<CMessageManager> {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Message = std::shared_ptr<CMessageBase>;
    using Token = std::shared_ptr<std::uint8_t>;

    static constexpr std::size_t kMaxIncoming = 50;
    // The early holders: how many at once, and what each keeps.
    static constexpr std::size_t kMaxEarlyHolders = 10;
    static constexpr std::uint32_t kEarlyHolderPackets = 250;
    static constexpr std::size_t kEarlyHolderBytes = 256 * 1024;
    // GetMaintenanceWait while nothing asks for a shorter one.
    static constexpr plat::DWORD kNoLimit = plat::INFINITE;

    // `history` holds the history's services, which the messages the manager makes are given with its own.
    CMessageManager(CClient* controller, Services history);
    ~CMessageManager();
    CMessageManager(const CMessageManager&) = delete;
    CMessageManager& operator=(const CMessageManager&) = delete;

    CClient* Controller() const { return m_controller; }
    // The history's services and the manager's, for a message made for the manager.
    Services MessageServices();
    const std::shared_ptr<CMessageTunnelManager>& GetTunnels() const { return m_tunnels; }

    // The playing set and playback.
    bool PullPlayingMessages();
    bool IsPlaying(const CMessageBase* message) const;
    bool HasPlaying() const;
    Message GetFirstPlaying() const;
    void GetPlayingMessages(std::vector<Message>& messages) const;
    void AddPlaying(const Message& message);
    bool RemovePlaying(const Message& message);
    // The right to start playback; empty when someone else holds it or something plays, unless forced.
    Token AcquirePlaybackToken(bool force);
    bool StartWithToken(const Token& token, const Message& message, bool force);
    void MarkPlaybackEnded();
    // Nothing plays or is sent, and playback ended more than 500 ms ago.
    bool IsQuiet();
    void Wake();

    // The controller's state.
    void SetHostValue(int value);
    std::uint32_t GetState() const { return m_state; }
    void SetState(std::uint32_t state) { m_state = state; }
    void SetTransmitText(const std::wstring& text);
    std::wstring GetTransmitText();
    bool HasOutgoing();
    std::size_t GetOutgoingCount();
    // 20 ms while messages drain, 200 ms while incoming messages or early holders are held, else kNoLimit.
    plat::DWORD GetMaintenanceWait();

    // Outgoing messages.
    std::shared_ptr<CMessageOut> CreateMessageOut(const Item& contact, const std::shared_ptr<CSocketServer>& sender);
    std::shared_ptr<CMessageOut> FindMessageOut(const Item& contact, const std::string& id);
    // On the capture thread.
    void DeliverToOutgoing(const AudioBufferDesc& buffer);
    void CollectRecipients(std::vector<Item>& recipients);
    void CollectMessageIdsFor(const Item& contact, std::set<std::string>& ids);
    void KillMessageOut(const Message& message);
    void KillMessageOutFor(const Item& contact, const std::string& id);
    // True when the message was left without recipients and went.
    bool RemoveContactFromMessage(const Item& contact);
    void FinishMessageOut(const Message& message);
    // True when some recipient was never connected.
    bool StopAllMessagesOut();
    // On the controller worker.
    void BackgroundStep();
    void AddBackground(const Message& message);

    // Incoming messages.
    bool AddMessageIn(const std::shared_ptr<CMessageIn>& message);
    // The first registered message of that contact (any, for none) and id (any, for an empty one).
    std::shared_ptr<CMessageIn> FindMessage(const Item& contact, const std::string& id);
    // The template of `sender`'s pre-set-up tunnel announced with `id`, registered for the packet numbered
    // `number`; empty when there is none, the number is not near the template's packets or the table is full.
    std::shared_ptr<CMessageIn> CreateFromTunnel(const Item& sender, const std::string& id, std::uint32_t number);
    // Keeps a packet for an id no message holds yet in the holder of that id, made when there is none; false when
    // the packet was not kept (the holders or the holder full, or the id registered meanwhile).
    bool HoldEarlyPacket(const std::string& id, const AudioBufferDesc& buffer);
    void TryStartMessage(const Message& message);
    bool StartQueuedMessage(const Message& message, bool force);
    bool DeactivateMessage(const Message& message, bool notify);
    void FinishMessageIn(const Message& message);
    bool EndMessageIn(const Message& message);
    bool RemoveMessageIn(const Message& message);
    bool HasActiveIncomingFrom(const Item& contact);
    std::shared_ptr<CMessageIn> FindPlayingFrom(const Item& contact);
    void CollectLiveSenders(std::vector<Item>& senders);
    // The ids of the registered messages that are decimal numbers.
    std::vector<int> CollectIncomingIds();
    std::wstring GetDisplayTextFor(const Item& contact);
    std::wstring GetAuthorFor(const Item& contact);
    bool IsShortRepeat(const Message& message);
    bool ReplayLastMessage();
    // On the controller worker, after BackgroundStep.
    void Maintain();
    // At sign-out.
    void ResetAll();
    // Before the history closes: every incoming message not yet finished is finished, which ends its history.
    void FinishIncomingHistory();

private:
    using Table = std::deque<Message>;

    void ThreadLoop();
    void RefreshActivity(const Message& message);
    void RefreshActivity(const Item& contact);
    // With the incoming lock held.
    Message FindInLocked(const Table& table, const Item& contact, const std::string& id) const;
    bool HoldsLocked(const Table& table, const CMessageBase* message) const;
    void AdoptEarlyPackets(const std::shared_ptr<CMessageIn>& message, const Message& holder);
    Message TakeHolderLocked(const std::string& id);
    bool StoreEarlyLocked(const std::string& id, const AudioBufferDesc& buffer, bool& logFull);
    void RegisterStarted(const Message& message);
    void ClearOutgoingFlags(CMessageBase& message);
    // Whether the message still holds packets to send; it then goes to the background table.
    bool LeavesForBackground(const Message& message);
    void ReportIdleEnd(const Message& message);
    void ReportRemoved(const Message& message, bool& playbackStopped);

    CClient* const m_controller;
    const Services m_history;
    PlayingSet m_playing;
    std::weak_ptr<std::uint8_t> m_playbackToken;
    std::atomic<std::uint32_t> m_state{0};
    std::wstring m_transmitText;
    THREAD_MISC::CLock m_incomingLock;
    THREAD_MISC::CLock m_outgoingLock;
    std::shared_ptr<CMessageBase> m_lastLiveIncoming;
    Table m_outgoing;
    Table m_background;
    Table m_incoming;
    Table m_earlyHolders;
    // Set while the early holders are full and their refusal has been logged.
    bool m_earlyFullLogged = false;
    std::atomic<bool> m_stop{false};
    ASYNC::CAsyncExecutor m_executor;
    plat::HANDLE m_wakeEvent;
    plat::HANDLE m_idleEvent;
    std::shared_ptr<CMessageTunnelManager> m_tunnels;
    std::atomic<std::uint64_t> m_lastPlaybackEnd;
};

}  // namespace MESSAGING
