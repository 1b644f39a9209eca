#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "foundation/CLock.h"
#include "net/CConnectionSubscription.h"
#include "net/CNetworkLocation.h"
#include "net/ConnectionResult.h"
#include "session/ContentMembers.h"
#include "session/RecentMessageCache.h"
#include "session/SenderCheck.h"

class CClient;
class ContentHistory;
class CDispatcher;
class CNetworkJob;
class CQualityOfService;
class CUpnpThread;
class CUserSettingsWin32;
class IUpnpClient;
class IncomingMessage;
class SharedImages;
class VoiceHistory;
class VoiceMessages;

namespace BUDDY_ {
class CBuddy;
class CChannel;
}  // namespace BUDDY_

// The client's receiver of everything the service network pushes: it owns the supernode link, checks who sent each
// command, holds back a channel message until the channel's key is known, dispatches by command name and forwards
// the link's connection events to the controller. OnCommand, the handlers and CommandReply run on the link's
// receiving thread; the other operations on the controller's threads.
class CClientNode : public CConnectionSubscription {
public:
    // What the node needs of the libraries above it, wired by the controller; a missing one counts as absent.
    struct Services {
        // The numeric ids of the messages the message manager holds, in its order.
        std::function<std::vector<int>()> getMessageList;

        // Received voice: the message manager with its tunnels, and the history its records go to.
        std::shared_ptr<VoiceMessages> messages;
        std::shared_ptr<VoiceHistory> history;
        // The neighbours of the presence and session handlers.
        // Posts the request of the channel's administrators to the load servers.
        std::function<void(const std::shared_ptr<BUDDY_::CChannel>& channel)> requestChannelAdmins;
        // Posts the fetch of the emergencies already running on the channel, when the emergency manager runs in
        // business mode.
        std::function<void(const std::shared_ptr<BUDDY_::CChannel>& channel)> requestChannelEmergencies;
        // Ends every outgoing voice message to the item.
        std::function<void(const std::shared_ptr<BUDDY_::CItem>& item)> killMessageOutFor;
        // The contact went offline or to standby: the voice tunnel out to it ends, the one in from it follows.
        std::function<void(const std::shared_ptr<BUDDY_::CBuddy>& contact)> cancelOutTunnel;
        std::function<void(const std::shared_ptr<BUDDY_::CBuddy>& contact)> removeInTunnel;
        // The neighbours of received content: the history with its location items, the shared images, and the
        // picture download of a received image's thumbnail or full picture, which reports to the image's item.
        std::shared_ptr<ContentHistory> contentHistory;
        std::shared_ptr<SharedImages> images;
        std::function<std::shared_ptr<CNetworkJob>(const std::shared_ptr<CHistoryItemImage>& image,
                                                   const std::string& server, const std::string& id,
                                                   const std::string& contentType, bool thumbnail)>
            makePictureRead;
        // The emergency manager: an emergency of `author` on `item` started, or ended.
        using EmergencyEvent = std::function<void(const std::shared_ptr<BUDDY_::CItem>& item,
                                                  const std::wstring& author, const std::string& emergencyId)>;
        EmergencyEvent emergencyStarted;
        EmergencyEvent emergencyEnded;
    };

    // A channel "message" held until its channel's key is known.
    struct CPendingCommand {
        std::shared_ptr<CConnection> reply;
        std::shared_ptr<CPacketInfo> packet;
        Json::Value command;
        // Seconds since 1970.
        std::int64_t arrival = 0;
    };

    // One received command as the handlers see it.
    struct Incoming {
        std::shared_ptr<CConnection> reply;
        std::shared_ptr<CPacketInfo> packet;
        const Json::Value& command;
        // Passed the dispatch account's branch rather than the signed sender's.
        bool fromDispatchAccount = false;
    };

    // The received-content window of the recent-message cache.
    static constexpr std::uint64_t kRecentWindowMs = 600000;

    CClientNode(CClient* client, Services services);
    ~CClientNode() override;
    CClientNode(const CClientNode&) = delete;
    CClientNode& operator=(const CClientNode&) = delete;

    bool Start(CQualityOfService* meter);
    bool Stop();
    bool Restart();
    void UpdateKeepAliveConfig();
    void SetSupernodeAddresses(const CNetworkLocation& supernode, const CNetworkLocation& relay);
    bool TakeDispatcherFlag();
    std::shared_ptr<CDispatcher> GetDispatcher() const { return m_dispatcher; }

    void OnCommand(const std::shared_ptr<CConnection>& reply, const std::shared_ptr<CPacketInfo>& packet,
                   const Json::Value& command) override;
    void OnTunnelPacket(const std::string& messageId, const std::string& packetId, const SharedBytes& body,
                        std::size_t length, int duration, const MediaSource& source) override;
    void OnSupernodeLost() override;
    void OnSupernodeClosed() override;
    void OnDisconnected(bool flag) override;
    void OnSupernodeUnresponsive() override;
    bool OnPeerLocation(const std::string& senderName, sockaddr_in& address) override;
    void GetMessageList(std::vector<int>& messageIds) override;
    void PauseRelayKeepAlive() override;
    void ResumeRelayKeepAlive() override;
    void ClosePipeSocket() override;
    void SetPortMappings(const std::vector<CPortBinding>& bindings) override;

    // Sends `text` back as the answer to the command that `reply` carries: signed, expecting a delivery
    // confirmation that nobody waits for.
    ConnectionResult CommandReply(const std::shared_ptr<CConnection>& reply, const std::string& text);

    // The contact or channel a received message belongs to, with the name it was found by and, for a channel
    // message, its author. Only the dispatch account may speak on behalf of others or for a channel.
    std::shared_ptr<BUDDY_::CItem> ResolveSender(const std::string& sender, const Json::Value& command,
                                                 std::wstring& name, std::wstring& author,
                                                 bool fromDispatchAccount) const;
    // Points the reply connection at the sender: the packet's numeric route, else the item's reliable address.
    void LearnSenderRoute(const std::shared_ptr<CConnection>& reply, const std::shared_ptr<BUDDY_::CItem>& item,
                          const CPacketInfo& packet) const;

    // The signature of `packet` verifies for `item`, the sender it names.
    bool CheckSignature(const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const;

    // Drops held commands more than 10 s old; the controller calls it from its periodic self-check.
    void PurgePendingCommands();
    // The channel keys under which commands are held.
    std::vector<std::string> PendingKeys() const;
    RecentMessageCache& GetRecentMessages() { return *m_recentMessages; }

    // The own locations, computed from the local adapters when the list is empty.
    void SetConnectionRank();
    void EnsureOwnLocations();
    bool GetOwnLocation(CNetworkLocation& location) const;
    bool CopyOwnLocations(std::vector<CNetworkLocation>& locations) const;
    // Bindings whose location left the list are unmapped. Answers true.
    bool SetOwnLocations(const std::vector<CNetworkLocation>& locations);

    // Maps the link's UDP port on the routers in the background, unless the settings disable UPnP; the bindings
    // arrive through SetPortMappings.
    void StartPortMapping();
    // Unmaps every binding and empties the own locations, so that the next EnsureOwnLocations computes them again.
    void RemovePortMappings();

protected:
    // The router client of a run; tests hand in their own.
    virtual std::shared_ptr<IUpnpClient> NewUpnpClient() const;

    // The handlers of the pushed commands. They answer, when at all, with CommandReply and then abort the reply
    // connection.
    virtual void OnStatusUpdate(const Incoming& in);
    virtual void OnBulkCommand(const Incoming& in);
    virtual void OnConnectionUnreliable(const Incoming& in);
    virtual void OnPush(const Incoming& in);
    virtual void OnRollback(const Incoming& in);
    virtual void OnLocationUpdate(const Incoming& in);
    virtual void OnRemoveContactAuth(const Incoming& in);
    virtual void OnEditBuddyList(const Incoming& in);
    virtual void OnEditList(const Incoming& in);
    virtual void OnEditMutedList(const Incoming& in);
    virtual void OnAddContact(const Incoming& in);
    virtual void OnRemoveContact(const Incoming& in);
    virtual void OnBlockContact(const Incoming& in);
    virtual void OnUnblockContact(const Incoming& in);
    virtual void OnBlockUpdate(const Incoming& in);
    virtual void OnChannelInvite(const Incoming& in);
    virtual void OnConversationInvite(const Incoming& in);
    virtual void OnConversationUpdate(const Incoming& in);
    virtual void OnMessage(const Incoming& in);
    virtual void OnMessageSetup(const Incoming& in);
    virtual void OnMessageCancel(const Incoming& in);
    virtual void OnMessageKeepAlive(const Incoming& in);
    virtual void OnMessagePause(const Incoming& in);
    virtual void OnEndMessage(const Incoming& in);
    virtual void OnTextMessage(const Incoming& in, bool channelForm);
    virtual void OnAlert(const Incoming& in, bool channelForm);
    virtual void OnImage(const Incoming& in);
    virtual void OnLocation(const Incoming& in);
    virtual void OnReceipt(const Incoming& in);
    virtual void OnEmergency(const Incoming& in, bool start);

private:
    using Handler = void (*)(CClientNode& node, const Incoming& in);
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Table = std::map<std::string, Handler, NameLess>;

    // The commands both kinds of sender may push, to the same handlers, which tell the senders apart by
    // `Incoming::fromDispatchAccount`.
    static const Table& SharedTable();
    static const Table& DispatchAccountTable();
    static const Table& SignedSenderTable();

    // The dispatch account names the sender: true once the command was dispatched or dropped.
    bool TryDispatchAccount(const Incoming& in, const std::string& name, const std::wstring& sender);
    bool IsTrustedDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& account, const CPacketInfo& packet) const;
    void OnDispatchAccountMessage(const Incoming& in);
    bool CheckSenderSignature(const std::wstring& sender, const CPacketInfo& packet) const;
    bool CheckEchoSignature(const std::wstring& sender, const CPacketInfo& packet) const;
    std::shared_ptr<BUDDY_::CItem> FindSender(const std::wstring& sender, bool multiUser) const;
    void RefuseUnchecked(const Incoming& in, const std::string& name, const std::wstring& sender);
    static bool IsHoldable(const Incoming& in);
    void HoldChannelMessage(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& channel);
    // Answers success and ends the exchange.
    void ReplySuccess(const Incoming& in);
    // Answers `text`, or an object whose only member "error" holds `error`, and ends the exchange.
    void Reply(const Incoming& in, const std::string& text);
    void ReplyError(const Incoming& in, const std::string& error);

    // Received voice.
    // The contact the envelope's sender names.
    std::shared_ptr<BUDDY_::CBuddy> FindSenderContact(const Incoming& in) const;
    // The sub-channel and addressee of a channel message.
    void AddressChannelMessage(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                               IncomingMessage& message) const;
    // A repeated delivery of a timed message; a first one takes its time and any history record of its uid.
    bool IsRedelivery(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                      const std::string& messageId, IncomingMessage& message);
    // Stores the codec, the duration and the codec header; sets up the decipher from "key". False when the key
    // cannot be unwrapped.
    bool ReadVoiceSetup(const Json::Value& command, IncomingMessage& message) const;
    // The ids, the author and the cross-network details a "message" carries.
    void ReadMessageDetails(const Json::Value& command, IncomingMessage& message) const;
    // Another speaker on a channel the user talks to: the user's message gives way.
    void TalkOver(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                  const IncomingMessage& message);
    // Pre-set-up commands need the setting, a controller and the voice side.
    bool IsPresetupReady() const;
    // More than 15 % of `size` packets missing marks the message's history record undelivered; with
    // `restoreDelivered`, a complete stored message whose record was marked so is delivered after all.
    bool CheckLoss(IncomingMessage& message, std::uint32_t size, bool restoreDelivered);
    // Media comes from the service or from one of its sender's locations.
    bool AcceptsMedia(const std::shared_ptr<BUDDY_::CItem>& contact, const MediaSource& source) const;
    // The message a pre-set-up tunnel opens for a packet of an id no message holds, once the packet's source is
    // the tunnel's contact; empty otherwise.
    std::shared_ptr<IncomingMessage> OpenTunnelMessage(const std::string& messageId, std::uint32_t index,
                                                       const MediaSource& source);
    // A tunnel message got a packet far from its own: the tunnel hands over what it holds.
    void DetachFarMessage(const IncomingMessage& message, const std::string& messageId, std::uint32_t index);
    void StartHistoryRecord(const std::shared_ptr<IncomingMessage>& message);
    // Received content.
    // A repeat of what the sender, named without regard to case, delivered within the recent-message window.
    bool IsRepeatFromSender(const Incoming& in, const std::string& text);
    std::shared_ptr<CCrosslinkMsgDetails> CrosslinkOf(const Json::Value& command) const;
    // The item an image belongs to, its author and whether the dispatch account sent it on the item's behalf.
    std::shared_ptr<BUDDY_::CItem> ResolveImageSender(const Incoming& in, std::wstring& author, bool& onBehalf) const;
    // A review about the user's own image on a channel: true when it was handled.
    bool TakeOwnImageReview(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                            const session::ImageReview& review);
    void AddIncomingImage(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                          bool onBehalf, const session::ImageReview& review);
    void StartPictureReads(const std::shared_ptr<CHistoryItemImage>& image, const std::string& server,
                           const std::string& id, const std::string& contentType);
    std::shared_ptr<BUDDY_::CItem> FindReceiptItem(const Incoming& in) const;
    // The status update and the pushed session commands.
    struct StatusFacts;
    // An update about the signed-in account: true when it was handled (ignored, or the forced sign-out).
    bool HandleOwnAccountUpdate(const Incoming& in, const std::wstring& sender, const std::string& itemName);
    bool IsFromDispatchAccount(const Incoming& in, const std::wstring& sender) const;
    void ApplyChannelStatus(const Incoming& in, const std::shared_ptr<BUDDY_::CChannel>& channel,
                            const StatusFacts& facts);
    void ApplyChannelPermissions(const Json::Value& command, BUDDY_::CChannel& channel);
    void ApplyContactStatus(const Incoming& in, const std::shared_ptr<BUDDY_::CBuddy>& contact,
                            const StatusFacts& facts);
    // Replays the channel message held for `channel`, outside the node lock.
    void ReleaseHeldCommand(const BUDDY_::CChannel& channel);
    void OnLocalUpdateItem(const Incoming& in, const Json::Value& entry);
    void OnLocalRemove(const Incoming& in);
    void OnOpenPush(const Json::Value& command);
    void OnReconnectPush(const Json::Value& command);
    // Swaps `upnp` in as the run's router client: the previous one goes with the caller's pointer, once the lock
    // is released.
    bool StartLocked(CQualityOfService* meter, std::shared_ptr<IUpnpClient>& upnp);
    void DropDiscoveryWorker();

    CClient* const m_client;
    const Services m_services;
    const SenderCheck m_senderCheck;
    std::map<std::string, std::shared_ptr<CPendingCommand>> m_pendingCommands;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const std::shared_ptr<RecentMessageCache> m_recentMessages;
    CQualityOfService* m_meter = nullptr;
    mutable THREAD_MISC::CLock m_lock;
    std::shared_ptr<IUpnpClient> m_upnpClient;
    std::unique_ptr<CUpnpThread> m_upnpWorker;
    std::vector<CPortBinding> m_bindings;
    std::vector<CNetworkLocation> m_ownLocations;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::uint8_t m_preSetup = 1;
    std::atomic<bool> m_hasPending = false;
    // How deep bulk commands are nested in the one being dispatched; the receiving thread's alone.
    int m_bulkDepth = 0;
};
