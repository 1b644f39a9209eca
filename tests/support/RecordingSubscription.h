#pragma once

#include <netinet/in.h>

#include <json/value.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/CConnectionSubscription.h"
#include "tests/support/ChangeSignal.h"

namespace test {

// A connection subscription that records what the supernode link hands it, for tests of the link. The link calls
// it on its receiving thread; the tests read it from theirs.
class RecordingSubscription : public CConnectionSubscription {
public:
    struct Command {
        std::shared_ptr<CConnection> reply;
        std::shared_ptr<CPacketInfo> packet;
        Json::Value value;
    };
    struct TunnelPacket {
        std::string mid;
        std::string pid;
        std::string body;
        int duration = 0;

        bool operator==(const TunnelPacket&) const = default;
    };

    // What OnPeerLocation answers (false unless set).
    void SetPeerLocationAnswer(bool answer) { m_peerLocationAnswer = answer; }
    // Runs on the link's thread for every command, after it was recorded.
    void SetCommandHandler(std::function<void(const Command&)> handler);

    std::vector<Command> Commands() const;
    std::vector<TunnelPacket> TunnelPackets() const;
    // Where each tunnel packet came from, in the same order.
    std::vector<MediaSource> TunnelSources() const;
    std::vector<std::pair<std::string, sockaddr_in>> PeerLocations() const;
    int Unresponsive() const { return m_unresponsive; }
    // Waits in real time, up to 10 s, until `done` holds.
    bool WaitUntil(const std::function<bool()>& done) const;

    void OnCommand(const std::shared_ptr<CConnection>& reply, const std::shared_ptr<CPacketInfo>& packet,
                   const Json::Value& command) override;
    void OnTunnelPacket(const std::string& messageId, const std::string& packetId, const SharedBytes& body,
                        std::size_t length, int duration, const MediaSource& source) override;
    void OnSupernodeLost() override {}
    void OnSupernodeClosed() override {}
    void OnDisconnected(bool) override {}
    void OnSupernodeUnresponsive() override;
    bool OnPeerLocation(const std::string& senderName, sockaddr_in& address) override;
    void GetMessageList(std::vector<int>&) override {}
    void PauseRelayKeepAlive() override {}
    void ResumeRelayKeepAlive() override {}
    void ClosePipeSocket() override {}
    void SetPortMappings(const std::vector<CPortBinding>&) override {}

private:
    mutable std::mutex m_mutex;
    ChangeSignal m_changed;
    std::vector<Command> m_commands;
    std::vector<TunnelPacket> m_tunnelPackets;
    std::vector<MediaSource> m_tunnelSources;
    std::vector<std::pair<std::string, sockaddr_in>> m_peerLocations;
    std::function<void(const Command&)> m_handler;
    std::atomic<int> m_unresponsive = 0;
    std::atomic<bool> m_peerLocationAnswer = false;
};

}  // namespace test
