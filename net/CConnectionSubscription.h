#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SharedBytes.h"
#include "net/CPortBinding.h"

class CConnection;
class CPacketInfo;

namespace Json {
class Value;
}

// Where a media packet came from, so that media is taken only from those who may send it.
struct MediaSource {
    // The supernode's pipe, or a datagram from the supernode's or the relay's address.
    bool fromService = false;
    // The datagram's sender as the socket gave it; empty for the pipe.
    sockaddr_in address{};
};

// The receiver of the supernode link's events, implemented by the client node. The link calls it on its
// receiving thread; the client node forwards most events to the controller.
class CConnectionSubscription {
public:
    virtual ~CConnectionSubscription() = default;

    // Every accepted JSON command, with the connection to reply on and the envelope's facts.
    virtual void OnCommand(const std::shared_ptr<CConnection>& reply, const std::shared_ptr<CPacketInfo>& packet,
                           const Json::Value& command) = 0;
    // Every media packet of a message, with where it came from.
    virtual void OnTunnelPacket(const std::string& messageId, const std::string& packetId, const SharedBytes& body,
                                std::size_t length, int duration, const MediaSource& source) = 0;
    virtual void OnSupernodeLost() = 0;
    virtual void OnSupernodeClosed() = 0;
    virtual void OnDisconnected(bool flag) = 0;
    // The pipe closed, a read failed or a keep-alive went unanswered.
    virtual void OnSupernodeUnresponsive() = 0;
    // Before a UDP delivery is confirmed: true when `address` now holds the sender's known location, where the
    // confirmation goes.
    virtual bool OnPeerLocation(const std::string& senderName, sockaddr_in& address) = 0;
    // The numeric ids of the messages the message manager holds.
    virtual void GetMessageList(std::vector<int>& messageIds) = 0;
    virtual void PauseRelayKeepAlive() = 0;
    virtual void ResumeRelayKeepAlive() = 0;
    virtual void ClosePipeSocket() = 0;
    virtual void SetPortMappings(const std::vector<CPortBinding>& bindings) = 0;
};
