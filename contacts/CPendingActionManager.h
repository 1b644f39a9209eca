#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "contacts/BuddyListCommand.h"
#include "foundation/CLock.h"
#include "net/IConsequence.h"

class CClient;
class CNetworkJob;
class CPendingAction;

namespace BUDDY_ {
class CBuddyList;
class CChannel;
class CItem;
}  // namespace BUDDY_

// The optimistic edits of the contact list: the user's additions and removals of contacts and channels show at once
// and wait for the network to echo them. An edit whose request fails or whose echo does not come in time is undone;
// every pushed edit that no pending one claims (made on another device, or by the service) is applied here.
//
// Threads: InsertContact, RemoveContact and OnTimer on the UI thread; ApplyServerCommand on the client node's
// receiving thread; the requests end on the network job runner's thread. The manager's lock guards the pending
// actions; the controller is called only after it is released. Made by the controller per signed-in user, held by
// shared pointer.
class CPendingActionManager : public std::enable_shared_from_this<CPendingActionManager> {
public:
    using Job = std::shared_ptr<CNetworkJob>;

    // The requests, made by the libraries above; wired by the controller, every member required.
    struct Services {
        // The supernode's add-contact request for a contact, with its invitation text.
        std::function<Job(const std::wstring& name, const std::wstring& invitation,
                          std::unique_ptr<IConsequence> callback)>
            makeAddContact;
        // The same for a channel, with its password hash (empty when it has none).
        std::function<Job(const std::wstring& name, const std::string& passwordHash,
                          std::unique_ptr<IConsequence> callback)>
            makeAddChannel;
        std::function<Job(bool channel, const std::wstring& name, std::unique_ptr<IConsequence> callback)>
            makeRemoveContact;
        // The load-server poster that adds the channel (UTF-8 name) to the user's channels or takes it off them.
        std::function<Job(const std::string& channelName, bool add)> makeMyChannelsUpdate;
        // The end of the session's subscription to a contact, and to a channel.
        std::function<Job(const std::wstring& userName)> makeUnsubscribeUser;
        std::function<Job(const std::shared_ptr<BUDDY_::CChannel>& channel)> makeUnsubscribeChannel;
    };

    CPendingActionManager(CClient* client, Services services);
    virtual ~CPendingActionManager();
    CPendingActionManager(const CPendingActionManager&) = delete;
    CPendingActionManager& operator=(const CPendingActionManager&) = delete;

    // Asks the service to add a contact or channel that the user picked; the caller puts it into the list.
    void InsertContact(const std::shared_ptr<BUDDY_::CItem>& item);
    // Removes the item from the list and starts its removal at the service. A group is no item of the service:
    // its members only lose its tag.
    void RemoveContact(const std::shared_ptr<BUDDY_::CItem>& item);
    // Ends the oldest pending action that `command` echoes, or applies the pushed edit to the contact list.
    virtual void ApplyServerCommand(const BUDDY_::BuddyListCommand& command);
    // The controller's one-second tick: every 7th call undoes the oldest action whose echo is overdue, at most one.
    void OnTimer();
    // Erases the first pending entry of `action`; answers whether there was one.
    bool Remove(const std::shared_ptr<CPendingAction>& action);
    // Erases the action and undoes it under the lock; answers whether it was still pending.
    bool Withdraw(const std::shared_ptr<CPendingAction>& action);
    // How many actions wait for their echo.
    std::size_t GetPendingCount() const;

private:
    using Values = std::map<std::string, std::string>;

    // Appends the action before its request goes out, so that even the quickest end of the request finds it.
    void Start(const std::shared_ptr<CPendingAction>& action);
    // The older way, without an action: the channel leaves the user's channels, then either is unsubscribed.
    void RemoveAtProtocolOne(const std::shared_ptr<BUDDY_::CItem>& item);
    void Post(const Job& job);

    // A command that no action claimed; false when it is dropped and the list's stamp stays.
    bool Apply(const BUDDY_::BuddyListCommand& command);
    // "edit_buddy_list": each value applied leaves the map; the first one left is logged.
    void ApplyListEdit(const BUDDY_::BuddyListCommand& command);
    void EditContact(BUDDY_::CBuddyList& list, const std::wstring& name, Values& values);
    void EditChannel(BUDDY_::CBuddyList& list, const std::wstring& name, Values& values);
    bool DropCommand(const BUDDY_::BuddyListCommand& command);

    CClient* const m_client;
    const std::shared_ptr<const Services> m_services;
    mutable THREAD_MISC::CLock m_lock;
    // Oldest first; guarded by m_lock.
    std::list<std::shared_ptr<CPendingAction>> m_actions;
    // Only the UI thread counts.
    std::uint32_t m_timerCalls = 0;
};
