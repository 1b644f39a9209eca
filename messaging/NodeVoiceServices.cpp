/*
 * Fills the service slots with lambdas that each hold a shared reference to the manager, which
 * therefore lives at least as long as they do. The manager must not be null, because the lambdas
 * use it unchecked.
 */
#include "messaging/NodeVoiceServices.h"

#include <string>

#include "contacts/CBuddy.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/SessionVoiceMessages.h"

namespace MESSAGING {

void WireNodeVoice(CClientNode::Services& services, const std::shared_ptr<CMessageManager>& manager) {
    services.messages = std::make_shared<SessionVoiceMessages>(manager);
    services.getMessageList = [manager] { return manager->CollectIncomingIds(); };
    services.killMessageOutFor = [manager](const std::shared_ptr<BUDDY_::CItem>& item) {
        manager->KillMessageOutFor(item, std::string());
    };
    services.cancelOutTunnel = [manager](const std::shared_ptr<BUDDY_::CBuddy>& contact) {
        // The tunnels are fetched at each call, not captured when the services are wired.
        manager->GetTunnels()->CancelOutTunnel(contact);
    };
    services.removeInTunnel = [manager](const std::shared_ptr<BUDDY_::CBuddy>& contact) {
        manager->GetTunnels()->RemoveInTunnel(contact);
    };
}

}  // namespace MESSAGING
