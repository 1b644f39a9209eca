#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/SharedBytes.h"

class CConnection;
class CConnectionSubscription;
class CNetworkLocation;
class CQualityOfService;
class CSocketSubscription;

namespace Crypt {
class CRsa;
}

// The parameters of one run of the supernode link, from its start to its stop.
struct SocketServerStart {
    // The user's name ("un"); a run needs one.
    std::string userName;
    // Receives every command, media packet and connection event; not owned, and required.
    CConnectionSubscription* subscription = nullptr;
    // The connection-quality meter; not owned, may be absent.
    CQualityOfService* meter = nullptr;
    // The local IPv4 address to bind the datagram socket to, in host order; 0 for any.
    std::uint32_t bindAddress = 0;
    // The UDP port asked for; when it is taken the system chooses one.
    std::uint16_t udpPort = 0;
    // Follows "RL" in the relay keep-alive datagram.
    std::string relayToken;
    // Deciphers received bodies; the client's own key pair when absent.
    std::shared_ptr<Crypt::CRsa> keyPair;
    // Keep-alive periods and the extra time granted before an answer is missed, in milliseconds.
    std::uint32_t supernodePeriod = 230000;
    std::uint32_t supernodeExtraTime = 30000;
    std::uint32_t relayPeriod = 30000;
    std::uint32_t relayExtraTime = 30000;
    // Start without UDP.
    bool tcpOnly = false;
};

// The client's long-lived attachment to the service network: its datagram socket and its pipe to the supernode,
// through which commands, replies and media packets arrive and leave.
class CSocketServer {
public:
    virtual ~CSocketServer() = default;

    virtual bool Start(const SocketServerStart& start) = 0;
    virtual bool Stop() = 0;
    // Sends a message to `count` locations until the peer confirms it, for at most `timeoutMs` (0: 16000 ms) of
    // resends; `subscription` hears the outcome and is held weakly. Replies to `id` are kept for WaitForReply.
    virtual bool SendTo(const std::string& id, const std::string& replyId, const CNetworkLocation* locations,
                        std::size_t count, const SharedBytes& payload, std::size_t length,
                        const std::shared_ptr<CSocketSubscription>& subscription, bool expectReply,
                        std::uint32_t timeoutMs) = 0;
    // Sends one media packet to one location at once: true when it went out whole.
    virtual bool SendMedia(const std::string& mid, const std::string& pid, const CNetworkLocation* location,
                           const SharedBytes& payload, std::size_t length, unsigned duration) = 0;
    // Hands the replies to `id` to `subscription` (held weakly), one per call; 0 ms ends the wait at once.
    virtual bool WaitForReply(const std::string& id, const std::shared_ptr<CSocketSubscription>& subscription,
                              std::uint32_t timeoutMs) = 0;
    // Erases the newest message and reply wait of `id`; nobody is told.
    virtual bool Forget(const std::string& id) = 0;
    // Keeps the newest message and reply wait of `id` but tells their subscription nothing more.
    virtual bool DetachSubscription(const std::string& id) = 0;
    // A new GUID as 32 lower-case hexadecimal digits.
    virtual std::string NewRequestId() = 0;
    virtual std::uint16_t GetUdpPort() = 0;
    // Takes the connection to the supernode as the pipe, with the bytes already read from it (may be null); an
    // empty connection drops the pipe.
    virtual void SetPipe(const std::shared_ptr<CConnection>& connection, const SharedBytes& initialData) = 0;
    virtual bool IsReceiving() = 0;
    virtual bool HasPipe() = 0;
    // Ends the pipe's socket so that its next read fails.
    virtual void ClosePipeSocket() = 0;
    // Gives up UDP for the rest of the run.
    virtual void SwitchToTcpOnly(bool sendStatus) = 0;
    virtual bool IsUdpReliable() = 0;
};
