/*
 * Routes media packets to the incoming voice message they belong to, and looks up peers' addresses
 * for the link. OnTunnelPacket finds the message by id or opens one from a contact's tunnel, once
 * AcceptsMedia has passed the packet's source. A packet number too far from the message makes
 * DetachFarMessage renew the tunnel instead. The first voice taken in starts a history record.
 * OnPeerLocation stands apart and only reads the contact list.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/CClientNode.h"
#include "session/IncomingMessage.h"
#include "session/IncomingTunnel.h"
#include "session/PacketIndex.h"
#include "session/VoiceHistory.h"
#include "session/VoiceMessages.h"

// Media packets of received voice messages and the contacts' addresses the link confirms deliveries to. Called on
// the link's threads; the voice side locks itself, the node's lock is not taken.

namespace {

// Both sides are in network byte order, so the raw fields compare directly. The port counts: a
// packet from port 5001 does not match a location known with port 5000.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

void CClientNode::OnTunnelPacket(const std::string& messageId, const std::string& packetId, const SharedBytes& body,
                                 std::size_t length, int duration, const MediaSource& source) {
    std::uint32_t index = 0;
    if (!m_client || !m_services.messages || !session::ParsePacketIndex(packetId, index)) {
        return;
    }
    auto message = m_services.messages->FindMessage(messageId);
    if (message && !AcceptsMedia(message->GetContact(), source)) {
        return;
    }
    // The far packet only triggers the detaching; its own voice is not stored.
    if (message && message->IsTunnel() && !message->IsNearPacket(index)) {
        DetachFarMessage(*message, messageId, index);
        return;
    }
    if (!message) {
        message = OpenTunnelMessage(messageId, index, source);
    }
    if (!message) {
        // Media may outrun its signalling; only the service's packets are kept for a message yet to come.
        if (source.fromService) {
            m_services.messages->HoldEarlyPacket(messageId, index, body, length, duration);
        }
        return;
    }
    if (message->IsTunnel() && !message->OnTunnelPacketNumber(index)) {
        return;
    }
    message->ProcessBuffer(body, length, index, GetTickCount64Ms(), duration);
    // A record starts only when the message has none and some voice has arrived; with 100 percent
    // missing it waits for a later packet.
    if (!message->GetHistoryItem() && body && length > 0 && message->GetMissingPercent() < 100) {
        StartHistoryRecord(message);
    }
}

// A stranger who learnt a tunnel's id must not open the message that the tunnel keeps ready for its contact.
std::shared_ptr<IncomingMessage> CClientNode::OpenTunnelMessage(const std::string& messageId, std::uint32_t index,
                                                                const MediaSource& source) {
    const auto contact = m_services.messages->FindTunnelContact(messageId);
    if (!contact || !AcceptsMedia(contact, source)) {
        return nullptr;
    }
    return m_services.messages->CreateFromTunnel(contact, messageId, index);
}

// Packets from the service pass without an address test. Others must match a usable primary or
// known location. A null contact, or an item without locations, fails the cast and is refused.
bool CClientNode::AcceptsMedia(const std::shared_ptr<BUDDY_::CItem>& contact, const MediaSource& source) const {
    if (source.fromService) {
        return true;
    }
    const auto* locations = dynamic_cast<const BUDDY_::CLocations*>(contact.get());
    if (!locations) {
        return false;
    }
    const auto known = locations->GetLocations();
    const CNetworkLocation primary = locations->GetPrimaryLocation();
    return (primary.IsUsable() && SameAddress(primary.address, source.address)) ||
           std::any_of(known.begin(), known.end(), [&](const CNetworkLocation& location) {
               return location.IsUsable() && SameAddress(location.address, source.address);
           });
}

void CClientNode::DetachFarMessage(const IncomingMessage& message, const std::string& messageId, std::uint32_t index) {
    LogToClient(m_client, kLogError, L"Tunnel msg %s: unexpected packet %d following %d; start new message",
                Utf8ToWide(messageId), index, message.GetBasePacketNumber());
    const auto tunnel = m_services.messages->FindInTunnel(message.GetContact());
    // Without a tunnel, or if the renewal hands back no message, only the log entry remains.
    // Otherwise the message gets the current time before the client hears of it.
    const auto detached = tunnel ? tunnel->RenewInTunnel(std::string()) : nullptr;
    if (detached) {
        plat::FILETIME now{};
        GetSystemFileTime(&now);
        detached->SetTime(now);
        m_client->OnMessageInTunnelStart(detached->GetMessageIn(), std::string(), false);
    }
}

void CClientNode::StartHistoryRecord(const std::shared_ptr<IncomingMessage>& message) {
    const auto contact = message->GetContact();
    // Leaving without a record keeps the history item empty, so OnTunnelPacket tries again at the
    // next packet with voice.
    if (!contact || contact->GetName().empty() || !m_services.history) {
        return;
    }
    if (const auto record = m_services.history->BeginInMessage(message)) {
        message->SetHistoryItem(record);
    }
}

bool CClientNode::OnPeerLocation(const std::string& senderName, sockaddr_in& address) {
    const auto list = m_client && !senderName.empty() ? m_client->GetBuddyList() : nullptr;
    const auto contact = list ? list->FindBuddy(Utf8ToWide(senderName)) : nullptr;
    CNetworkLocation location;
    // A null m_client leads to a null contact, and the test stops there before m_client is used.
    // On false the caller's address is unchanged.
    if (!contact || !contact->GetReliableAddressLocked(location, m_client->IsTcpOnly()) || !location.IsUsable()) {
        return false;
    }
    address = location.address;
    return true;
}
