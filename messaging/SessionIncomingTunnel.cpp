/*
 * Pairs one tunnel record with the manager that acts on it, so that the client node can renew the
 * tunnel or report a keep-alive without knowing either.
 */
#include "messaging/SessionIncomingTunnel.h"

#include "messaging/CMessageTunnelManager.h"
#include "messaging/SessionIncomingMessage.h"

namespace MESSAGING {

SessionIncomingTunnel::SessionIncomingTunnel(std::shared_ptr<CMessageTunnelManager> tunnels,
                                             std::shared_ptr<CMessageInTunnel> record)
    : m_tunnels(std::move(tunnels)), m_record(std::move(record)) {}

std::shared_ptr<IncomingMessage> SessionIncomingTunnel::RenewInTunnel(const std::string& uid) {
    auto used = m_tunnels->RenewInTunnel(m_record, uid);
    // A null result stays null, because a wrapper around no message would fail on its first
    // forwarded call.
    return used ? std::make_shared<SessionIncomingMessage>(std::move(used)) : nullptr;
}

void SessionIncomingTunnel::OnKeepAliveReceived() {
    m_tunnels->OnKeepAliveReceived(m_record);
}

}  // namespace MESSAGING
