/*
 * Supplies the pending-action manager with the functions that make its network jobs, so that the
 * manager needs no knowledge of the command classes. Each function builds one job for the captured
 * client and returns it as the manager's Job type.
 */
#include "commands/PendingActionServices.h"

#include <memory>
#include <string>

#include "commands/CNetworkAddContact.h"
#include "commands/CNetworkChannelUpdateMyChannels.h"
#include "commands/CNetworkRemoveContact.h"
#include "session/CNetworkUnsubscribe.h"

namespace commands {

CPendingActionManager::Services PendingActionServices(CClient* client) {
    using Job = CPendingActionManager::Job;
    // The functions fill the members of Services by position, so their order has to follow the
    // declaration there. Each keeps the bare `client` pointer, which must stay valid for as long
    // as the functions can be called.
    return {
        [client](const std::wstring& name, const std::wstring& invitation, std::unique_ptr<IConsequence> callback) {
            // The callback is moved on, so the caller no longer owns it after this call.
            return Job(CNetworkAddContact::ForContact(client, name, invitation, std::move(callback)));
        },
        [client](const std::wstring& name, const std::string& passwordHash, std::unique_ptr<IConsequence> callback) {
            return Job(CNetworkAddContact::ForChannel(client, name, passwordHash, std::move(callback)));
        },
        [client](bool channel, const std::wstring& name, std::unique_ptr<IConsequence> callback) {
            return Job(std::make_shared<CNetworkRemoveContact>(client, channel, name, std::move(callback)));
        },
        [client](const std::string& channelName, bool add) {
            return Job(MakeLoadServerPoster<CNetworkChannelUpdateMyChannels>(
                CNetworkLSCommandArg2(client, channelName, add), nullptr));
        },
        [client](const std::wstring& userName) { return Job(std::make_shared<CNetworkUnsubscribe>(client, userName)); },
        [client](const std::shared_ptr<BUDDY_::CChannel>& channel) {
            return Job(std::make_shared<CNetworkUnsubscribe>(client, channel));
        },
    };
}

}  // namespace commands
