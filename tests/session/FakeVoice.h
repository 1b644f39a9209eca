#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session/CClientNode.h"
#include "session/IncomingMessage.h"
#include "session/IncomingTunnel.h"
#include "session/OutgoingMessage.h"
#include "session/VoiceHistory.h"
#include "session/VoiceMessages.h"

namespace test {

// The voice side of the client node, faked: messages, tunnels and history records that write each call into one
// shared journal and answer loss figures from the packets they were given. The controller's calls take messages
// and records by pointers that stand for the fakes and are never followed.

class Journal {
public:
    void Add(std::string entry);
    std::vector<std::string> Entries() const;
    std::size_t Count(const std::string& entry) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class FakeIncomingMessage : public IncomingMessage, public std::enable_shared_from_this<FakeIncomingMessage> {
public:
    FakeIncomingMessage(std::shared_ptr<BUDDY_::CItem> contact, std::shared_ptr<Journal> journal);

    // How the fake answers.
    bool tunnel = false;
    bool codecHeaderUsable = true;
    std::uint32_t number = 0;
    // The base packet number, once there is one.
    bool hasBase = false;
    std::uint32_t base = 0;
    // Packets stored so far.
    std::uint32_t stored = 0;
    std::shared_ptr<BUDDY_::CItem> attached;
    std::shared_ptr<BUDDY_::CItem> addressee;

    std::shared_ptr<MESSAGING::CMessageIn> GetMessageIn() override;
    std::shared_ptr<BUDDY_::CItem> GetContact() const override { return m_contact; }
    void SetConnection(const std::shared_ptr<CConnection>& connection) override;
    void SetMessageId(const std::string& id) override;
    std::uint32_t GetMessageId() const override { return number; }
    void SetEid(const std::string& eid) override;
    void SetUid(const std::string& uid) override;
    void SetEmergencyId(const std::string& id) override;
    void SetCodecName(const std::string& codec) override;
    void SetDuration(int duration) override;
    void SetAuthor(const std::wstring& author) override;
    void SetAuthorFullName(const std::wstring& fullName) override;
    void SetCodecHeader(const std::vector<std::uint8_t>& header) override;
    bool SetupDecipher(const std::string& key, const std::shared_ptr<Crypt::CRsa>& rsa) override;
    bool CanUseCodecHeader() override { return codecHeaderUsable; }
    void SetTime(const plat::FILETIME& time) override;
    void SetNotLive() override;
    bool IsLive() const override { return m_live; }
    void SetAddressee(const std::shared_ptr<BUDDY_::CItem>& user) override;
    void SetAttachedItem(const std::shared_ptr<BUDDY_::CItem>& subChannel) override;
    std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const override { return attached; }
    void SetCrosslink(const std::shared_ptr<CCrosslinkMsgDetails>& details) override;
    bool IsTunnel() const override { return tunnel; }
    bool IsNearPacket(std::uint32_t index) const override;
    std::uint32_t GetBasePacketNumber() const override { return base; }
    bool OnTunnelPacketNumber(std::uint32_t index) override;
    void ProcessBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index, std::uint64_t tick,
                       int duration) override;
    int GetMissingPercent() const override { return stored == 0 ? 100 : 0; }
    int GetMissingPercent(std::uint32_t size) const override;
    std::shared_ptr<CHistoryItem> GetHistoryItem() const override { return m_record; }
    void SetHistoryItem(const std::shared_ptr<CHistoryItem>& item) override;

private:
    const std::shared_ptr<BUDDY_::CItem> m_contact;
    const std::shared_ptr<Journal> m_journal;
    std::shared_ptr<CHistoryItem> m_record;
    bool m_live = true;
};

class FakeTunnel : public IncomingTunnel {
public:
    FakeTunnel(std::shared_ptr<FakeIncomingMessage> current, std::shared_ptr<Journal> journal);

    std::shared_ptr<IncomingMessage> RenewInTunnel(const std::string& uid) override;
    void OnKeepAliveReceived() override;
    std::shared_ptr<FakeIncomingMessage> Current() const { return m_current; }

private:
    std::shared_ptr<FakeIncomingMessage> m_current;
    const std::shared_ptr<Journal> m_journal;
};

class FakeOutgoingMessage : public OutgoingMessage, public std::enable_shared_from_this<FakeOutgoingMessage> {
public:
    std::shared_ptr<MESSAGING::CMessageOut> GetMessageOut() override;
    std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const override { return attached; }

    std::shared_ptr<BUDDY_::CItem> attached;
};

class FakeVoiceMessages : public VoiceMessages {
public:
    explicit FakeVoiceMessages(std::shared_ptr<Journal> journal);

    // The messages made so far, in order.
    std::vector<std::shared_ptr<FakeIncomingMessage>> Created() const;
    // Registers a message of `contact` under `id`; an open tunnel message of that id when `tunnel`.
    std::shared_ptr<FakeIncomingMessage> AddMessage(const Item& contact, const std::string& id, bool tunnel);
    // A tunnel of `contact` whose next packet of `id` opens a message.
    std::shared_ptr<FakeTunnel> AddTunnel(const Item& contact, const std::string& id);
    void AddOutgoing(const Item& recipient, const std::string& id, std::shared_ptr<FakeOutgoingMessage> message);
    void SetEarlyRoom(std::size_t packets) { m_earlyRoom = packets; }
    // Whether the decoders of the messages made from now on can use their codec headers.
    void SetCodecHeadersUsable(bool usable) { m_codecHeadersUsable = usable; }

    std::shared_ptr<IncomingMessage> CreateMessageIn(const Item& item,
                                                     const std::shared_ptr<CDispatcher>& link) override;
    std::shared_ptr<IncomingMessage> FindMessage(const std::string& id) override;
    std::shared_ptr<IncomingMessage> FindMessage(const Item& item, const std::string& id) override;
    Item FindTunnelContact(const std::string& id) override;
    std::shared_ptr<IncomingMessage> CreateFromTunnel(const Item& sender, const std::string& id,
                                                      std::uint32_t index) override;
    bool HoldEarlyPacket(const std::string& id, std::uint32_t index, const SharedBytes& payload, std::size_t length,
                         int duration) override;
    std::shared_ptr<IncomingTunnel> FindInTunnel(const Item& item) override;
    void RemoveInTunnel(const Item& item) override;
    void CollectRecipients(std::vector<Item>& recipients) override;
    std::shared_ptr<OutgoingMessage> FindMessageOut(const Item& item, const std::string& id) override;
    void RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>& message, const Item& item) override;

private:
    struct Outgoing {
        Item recipient;
        std::string id;
        std::shared_ptr<FakeOutgoingMessage> message;
    };

    const std::shared_ptr<Journal> m_journal;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeIncomingMessage>> m_created;
    std::map<std::string, std::shared_ptr<FakeIncomingMessage>> m_messages;
    // Tunnels by contact key, with the message id that their next packet opens.
    std::map<std::string, std::pair<std::string, std::shared_ptr<FakeTunnel>>> m_tunnels;
    std::vector<Outgoing> m_outgoing;
    std::size_t m_earlyRoom = 0;
    bool m_codecHeadersUsable = true;
    // Each message made gets the next number as its id.
    std::uint32_t m_nextNumber = 100;
};

class FakeVoiceHistory : public VoiceHistory {
public:
    explicit FakeVoiceHistory(std::shared_ptr<Journal> journal);

    // A record of `key` with `uid` that FindItemByUid finds.
    Record AddRecord(const std::string& key, const std::string& uid);
    int Status(const Record& item) const;

    Record BeginInMessage(const std::shared_ptr<IncomingMessage>& message) override;
    Record FindItemByUid(const std::string& key, const std::string& uid) override;
    void ClearStoredVoice(const Record& item) override;
    void MarkReceiving(const Record& item) override;
    void ClearInUse(const Record& item) override;
    int GetDeliveryStatus(const Record& item) override { return Status(item); }
    void SetDeliveryStatus(const Record& item, int status) override;

private:
    Record NewRecord();

    const std::shared_ptr<Journal> m_journal;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<int>> m_statuses;
    std::map<std::string, Record> m_byUid;
};

// The node's services with the voice side alone.
inline CClientNode::Services VoiceNodeServices(std::shared_ptr<VoiceMessages> messages,
                                               std::shared_ptr<VoiceHistory> history) {
    CClientNode::Services services;
    services.messages = std::move(messages);
    services.history = std::move(history);
    return services;
}

}  // namespace test
