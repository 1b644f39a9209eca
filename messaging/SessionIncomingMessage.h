#pragma once

#include <memory>

#include "session/IncomingMessage.h"

namespace MESSAGING {

class CMessageIn;

// A received voice message as the client node drives it: the signalling fills it, media packets feed it. The node
// checks a tunnel packet's number as it came and then hands the packet over with that same number; the packet's
// store position is the number less the tunnel base that the check fixed. Any thread: the message locks itself.
class SessionIncomingMessage : public IncomingMessage {
public:
    explicit SessionIncomingMessage(std::shared_ptr<CMessageIn> message);

    std::shared_ptr<CMessageIn> GetMessageIn() override;
    std::shared_ptr<BUDDY_::CItem> GetContact() const override;

    void SetConnection(const std::shared_ptr<CConnection>& connection) override;
    void SetMessageId(const std::string& id) override;
    // The id as a number; 0 when it is not an unsigned decimal number.
    std::uint32_t GetMessageId() const override;
    void SetEid(const std::string& eid) override;
    void SetUid(const std::string& uid) override;
    void SetEmergencyId(const std::string& id) override;
    void SetCodecName(const std::string& codec) override;
    // The announced duration is the sender's packet duration: media frames over UDP carry none of their own.
    void SetDuration(int duration) override;
    void SetAuthor(const std::wstring& author) override;
    void SetAuthorFullName(const std::wstring& fullName) override;
    // Deciphered by the message when its content is enciphered.
    void SetCodecHeader(const std::vector<std::uint8_t>& header) override;
    bool SetupDecipher(const std::string& key, const std::shared_ptr<Crypt::CRsa>& rsa) override;
    // A decoder of the message's codec tries the header on a copy of itself; false without a decoder.
    bool CanUseCodecHeader() override;
    void SetTime(const plat::FILETIME& time) override;
    void SetNotLive() override;
    bool IsLive() const override;
    // Kept as the message's linked item.
    void SetAddressee(const std::shared_ptr<BUDDY_::CItem>& user) override;
    void SetAttachedItem(const std::shared_ptr<BUDDY_::CItem>& subChannel) override;
    std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const override;
    void SetCrosslink(const std::shared_ptr<CCrosslinkMsgDetails>& details) override;

    bool IsTunnel() const override;
    // Measured from the highest number the message has seen, so that a long burst through a tunnel stays whole.
    bool IsNearPacket(std::uint32_t index) const override;
    std::uint32_t GetBasePacketNumber() const override;
    bool OnTunnelPacketNumber(std::uint32_t index) override;
    // A length beyond the payload is cut to it; a tunnel packet before the base is dropped.
    void ProcessBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index, std::uint64_t tick,
                       int duration) override;
    // 100 only while no packet is stored; else the share of store positions without a packet.
    int GetMissingPercent() const override;
    int GetMissingPercent(std::uint32_t size) const override;

    std::shared_ptr<CHistoryItem> GetHistoryItem() const override;
    // The record is the history's already: the node began it, or found it listed.
    void SetHistoryItem(const std::shared_ptr<CHistoryItem>& item) override;

private:
    const std::shared_ptr<CMessageIn> m_message;
};

}  // namespace MESSAGING
