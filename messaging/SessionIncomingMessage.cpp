/*
 * Adapts a received message to the interface the client node drives, mostly by forwarding each
 * call to the one message it holds for life. The work done here is at the edges: turning the id
 * text into a number, trying a codec header on a spare decoder, and turning a tunnel packet's
 * number into a store position. For a tunnel the number check has to come before the packet is
 * handed over, since the base it fixes is what the position is counted from.
 */
#include "messaging/SessionIncomingMessage.h"

#include <algorithm>
#include <charconv>

#include "audio/CAudioFilterDeflateBase.h"
#include "audio/CodecBytes.h"
#include "messaging/CMessageIn.h"
#include "messaging/MediaBuffer.h"

namespace MESSAGING {

SessionIncomingMessage::SessionIncomingMessage(std::shared_ptr<CMessageIn> message) : m_message(std::move(message)) {}

std::shared_ptr<CMessageIn> SessionIncomingMessage::GetMessageIn() {
    return m_message;
}

std::shared_ptr<BUDDY_::CItem> SessionIncomingMessage::GetContact() const {
    return m_message->GetRecipient();
}

void SessionIncomingMessage::SetConnection(const std::shared_ptr<CConnection>& connection) {
    m_message->SetConnection(connection);
}

void SessionIncomingMessage::SetMessageId(const std::string& id) {
    m_message->SetMessageId(id);
}

// The whole text must parse: "123" gives 123, while "12a" stops early and "4294967296" overflows
// 32 bits, and both give 0. An id of "0" gives the same result as an unreadable one.
std::uint32_t SessionIncomingMessage::GetMessageId() const {
    const std::string id = m_message->GetMessageId();
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    return error == std::errc() && end == id.data() + id.size() ? number : 0;
}

void SessionIncomingMessage::SetEid(const std::string& eid) {
    m_message->SetEid(eid);
}

void SessionIncomingMessage::SetUid(const std::string& uid) {
    m_message->SetUid(uid);
}

void SessionIncomingMessage::SetEmergencyId(const std::string& id) {
    m_message->SetEmergencyId(id);
}

void SessionIncomingMessage::SetCodecName(const std::string& codec) {
    m_message->SetCodecName(codec);
}

void SessionIncomingMessage::SetDuration(int duration) {
    // Clamped before the cast, because -1 would otherwise become 4294967295.
    m_message->SetPacketDuration(static_cast<std::uint32_t>(std::max(duration, 0)));
}

void SessionIncomingMessage::SetAuthor(const std::wstring& author) {
    m_message->SetAuthor(author);
}

void SessionIncomingMessage::SetAuthorFullName(const std::wstring& fullName) {
    m_message->SetAuthorFullName(fullName);
}

void SessionIncomingMessage::SetCodecHeader(const std::vector<std::uint8_t>& header) {
    m_message->SetHeader(audio::CopyBytes(header.data(), static_cast<std::uint32_t>(header.size())));
}

bool SessionIncomingMessage::SetupDecipher(const std::string& key, const std::shared_ptr<Crypt::CRsa>& rsa) {
    // Only a raw pointer is passed on, so it is the caller's shared pointer that keeps the key
    // alive during the call.
    return m_message->SetupDecipher(key, rsa.get());
}

bool SessionIncomingMessage::CanUseCodecHeader() {
    const auto decoder = std::dynamic_pointer_cast<CAudioFilterDeflateBase>(m_message->GetChainHead());
    // The cast gives null both for a message without a chain and for a chain whose head is some
    // other filter.
    if (!decoder) {
        return false;
    }
    // A copy without codec state starts its codec from the header it is given, or says why it cannot.
    const auto trial = decoder->Clone();
    // The header goes to the clone alone, so a bad one leaves the message's own decoder as it was.
    trial->SetHeader(m_message->GetHeader());
    const bool usable = trial->IsReady();
    // Readiness is read first, since this call tears down the codec that the answer is about.
    trial->DestroyDecoder();
    return usable;
}

void SessionIncomingMessage::SetTime(const plat::FILETIME& time) {
    m_message->SetCreated(time);
}

void SessionIncomingMessage::SetNotLive() {
    m_message->SetNotLive();
}

bool SessionIncomingMessage::IsLive() const {
    return m_message->IsLive();
}

void SessionIncomingMessage::SetAddressee(const std::shared_ptr<BUDDY_::CItem>& user) {
    m_message->SetLinkedItem(user);
}

void SessionIncomingMessage::SetAttachedItem(const std::shared_ptr<BUDDY_::CItem>& subChannel) {
    m_message->SetAttachedItem(subChannel);
}

std::shared_ptr<BUDDY_::CItem> SessionIncomingMessage::GetAttachedItem() const {
    return m_message->GetAttachedItem();
}

void SessionIncomingMessage::SetCrosslink(const std::shared_ptr<CCrosslinkMsgDetails>& details) {
    m_message->SetCrosslink(details);
}

bool SessionIncomingMessage::IsTunnel() const {
    return m_message->IsViaTunnel();
}

bool SessionIncomingMessage::IsNearPacket(std::uint32_t index) const {
    return m_message->IsNearPacketNumber(index);
}

std::uint32_t SessionIncomingMessage::GetBasePacketNumber() const {
    return m_message->GetTunnelBase();
}

bool SessionIncomingMessage::OnTunnelPacketNumber(std::uint32_t index) {
    return m_message->OnTunnelPacketNumber(index);
}

// Outside a tunnel the packet's number is its store position. Through a tunnel the numbers run on
// from earlier messages, so the base is taken off: with base 100, packet 103 is stored at position
// 3.
void SessionIncomingMessage::ProcessBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index,
                                           std::uint64_t tick, int duration) {
    std::uint32_t position = index;
    if (m_message->IsViaTunnel()) {
        const std::uint32_t base = m_message->GetTunnelBase();
        // Both numbers are unsigned, so without this test packet 99 on base 100 would wrap to
        // position 4294967295.
        if (index < base) {
            return;
        }
        position = index - base;
    }
    m_message->ProcessBuffer(MediaBuffer(payload, length, position, tick, duration));
}

// A message that stored a packet misses less than all of its store, however far apart its packets are.
int SessionIncomingMessage::GetMissingPercent() const {
    if (m_message->GetStoredPacketCount() == 0) {
        return 100;
    }
    // Capped so that 100 keeps its one meaning, that nothing is stored: a computed gap of 100 is
    // reported as 99.
    return std::min(m_message->GetGapPercent(), 99);
}

int SessionIncomingMessage::GetMissingPercent(std::uint32_t size) const {
    return m_message->GetMissingPercent(size);
}

std::shared_ptr<CHistoryItem> SessionIncomingMessage::GetHistoryItem() const {
    return m_message->GetHistoryItem();
}

void SessionIncomingMessage::SetHistoryItem(const std::shared_ptr<CHistoryItem>& item) {
    m_message->SetHistoryItem(item, true);
}

}  // namespace MESSAGING
