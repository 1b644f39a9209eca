#pragma once

#include <memory>
#include <string>

#include "session/IncomingTunnel.h"

class CMessageTunnelManager;

namespace MESSAGING {

class CMessageInTunnel;

// A contact's incoming pre-set-up tunnel as the client node sees it. Any thread.
class SessionIncomingTunnel : public IncomingTunnel {
public:
    SessionIncomingTunnel(std::shared_ptr<CMessageTunnelManager> tunnels, std::shared_ptr<CMessageInTunnel> record);

    std::shared_ptr<IncomingMessage> RenewInTunnel(const std::string& uid) override;
    void OnKeepAliveReceived() override;

private:
    const std::shared_ptr<CMessageTunnelManager> m_tunnels;
    const std::shared_ptr<CMessageInTunnel> m_record;
};

}  // namespace MESSAGING
