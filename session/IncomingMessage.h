#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "foundation/SharedBytes.h"
#include "platform/kernel/Time.h"

class CConnection;

// One received voice message as the client node drives it: the signalling fills it, media packets feed it and the
// controller's calls take it as the message it is. The voice-message library implements it; each operation locks
// what it touches, so any thread may call it.
class IncomingMessage {
public:
    virtual ~IncomingMessage() = default;

    // The message itself, as the controller's calls take it.
    virtual std::shared_ptr<MESSAGING::CMessageIn> GetMessageIn() = 0;
    // The contact or channel the message belongs to.
    virtual std::shared_ptr<BUDDY_::CItem> GetContact() const = 0;

    // What the signalling announces.
    virtual void SetConnection(const std::shared_ptr<CConnection>& connection) = 0;
    virtual void SetMessageId(const std::string& id) = 0;
    virtual std::uint32_t GetMessageId() const = 0;
    virtual void SetEid(const std::string& eid) = 0;
    virtual void SetUid(const std::string& uid) = 0;
    virtual void SetEmergencyId(const std::string& id) = 0;
    virtual void SetCodecName(const std::string& codec) = 0;
    virtual void SetDuration(int duration) = 0;
    virtual void SetAuthor(const std::wstring& author) = 0;
    virtual void SetAuthorFullName(const std::wstring& fullName) = 0;
    virtual void SetCodecHeader(const std::vector<std::uint8_t>& header) = 0;
    // Unwraps the base64 content key with the user's private key; false when that fails.
    virtual bool SetupDecipher(const std::string& key, const std::shared_ptr<Crypt::CRsa>& rsa) = 0;
    // Whether the decoder can start from the stored codec header.
    virtual bool CanUseCodecHeader() = 0;
    virtual void SetTime(const plat::FILETIME& time) = 0;
    virtual void SetNotLive() = 0;
    virtual bool IsLive() const = 0;
    // The user a channel message is addressed to.
    virtual void SetAddressee(const std::shared_ptr<BUDDY_::CItem>& user) = 0;
    // The sub-channel the message was sent to.
    virtual void SetAttachedItem(const std::shared_ptr<BUDDY_::CItem>& subChannel) = 0;
    virtual std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const = 0;
    virtual void SetCrosslink(const std::shared_ptr<CCrosslinkMsgDetails>& details) = 0;

    // Media.
    // Came through a pre-set-up tunnel.
    virtual bool IsTunnel() const = 0;
    // True while the message has stored nothing, else when `index` is less than 500 from the highest packet number
    // it has seen.
    virtual bool IsNearPacket(std::uint32_t index) const = 0;
    virtual std::uint32_t GetBasePacketNumber() const = 0;
    // The first packet of a tunnel message fixes the base number; false for a packet before it.
    virtual bool OnTunnelPacketNumber(std::uint32_t index) = 0;
    // Stores one received packet, arrived at `tick`.
    virtual void ProcessBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index, std::uint64_t tick,
                               int duration) = 0;
    // 100 while no packet is stored.
    virtual int GetMissingPercent() const = 0;
    // The share of the announced `size` packets that did not arrive, rounded; 100 while none did.
    virtual int GetMissingPercent(std::uint32_t size) const = 0;

    // The history record that received voice refills.
    virtual std::shared_ptr<CHistoryItem> GetHistoryItem() const = 0;
    virtual void SetHistoryItem(const std::shared_ptr<CHistoryItem>& item) = 0;
};
