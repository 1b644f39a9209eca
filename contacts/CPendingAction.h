#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contacts/BuddyListCommand.h"
#include "contacts/CPendingActionManager.h"
#include "foundation/CLock.h"
#include "net/IConsequence.h"
#include "net/INetworkJobCB.h"

class CClient;
class CNetworkJob;

namespace BUDDY_ {
class CItem;
}

// One addition or removal of a contact or channel that shows in the contact list already and waits for the
// network's echo. Its request's end arms the echo deadline, 40000 ms later; an action that fails, or whose deadline
// passes without an echo, is undone and the user told. Held by shared pointer, by its manager's list alone.
//
// Threads: made and sent on the UI thread; its request ends on the job runner's thread.
class CPendingAction : public INetworkJobCB, public std::enable_shared_from_this<CPendingAction> {
public:
    using Services = CPendingActionManager::Services;

    // `manager` holds the action; `item` is the contact or channel added or removed.
    CPendingAction(CClient* client, std::weak_ptr<CPendingActionManager> manager,
                   std::shared_ptr<const Services> services, std::shared_ptr<BUDDY_::CItem> item);

    // The request's end: code 0 arms the deadline; the cancellation (36, at sign-out) drops the action as it is;
    // any other code undoes it, as a missing echo does.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;
    ~CPendingAction() override;

    // The request, reporting to `callback`.
    virtual std::shared_ptr<CNetworkJob> BuildRequest(std::unique_ptr<IConsequence> callback) = 0;
    // Builds the request and hands it to the controller's network job runner, the action its completion callback.
    void Send();
    // Undoes the local change; called with the manager's lock held, so that a late echo is applied after it.
    virtual void Revert() = 0;
    // What the user is shown when the action fails.
    virtual std::wstring ErrorText() = 0;
    virtual bool IsEcho(const BUDDY_::BuddyListCommand& command) = 0;

    // Both deadlines armed and passed: the wall time (milliseconds since 1970) and the 64-bit tick, strictly.
    bool IsExpired(std::int64_t nowMs, std::uint64_t tick) const;
    // The error text as a popup of kind 4, unless it is empty.
    void ShowError();

protected:
    // A command of this name about the item: the same channel flag and the same name ignoring case.
    bool IsCommandAboutItem(const BUDDY_::BuddyListCommand& command, const char* name) const;

    CClient* const m_client;
    const std::shared_ptr<const Services> m_services;
    const std::shared_ptr<BUDDY_::CItem> m_item;

private:
    const std::weak_ptr<CPendingActionManager> m_manager;
    // The deadlines are armed on the runner's thread and read on the UI thread. 0 until armed.
    mutable THREAD_MISC::CLock m_lock;
    std::int64_t m_echoDeadlineMs = 0;
    std::uint64_t m_echoDeadlineTick = 0;
};
