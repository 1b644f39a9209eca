/*
 * Registers each addition or removal as a pending action, sends its request and takes the action
 * out again when it ends. The request's end calls Remove or Withdraw, and the timer undoes actions
 * whose echo is overdue. The list of actions is touched under the lock, because these calls come
 * from different threads. Messages to the user and outgoing requests wait until the lock is
 * released. Older protocols bypass the actions and only post requests.
 */
#include "contacts/CPendingActionManager.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CInsertAction.h"
#include "contacts/CRemoveAction.h"
#include "foundation/Clocks.h"
#include "foundation/RequiredServices.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"

namespace {

// The timer check runs on every 7th tick of the controller's one-second timer.
constexpr std::uint32_t kTimerCallsPerCheck = 7;
// The first protocol version whose service echoes removals.
constexpr int kEchoingProtocol = 2;

}  // namespace

CPendingActionManager::CPendingActionManager(CClient* client, Services services)
    : m_client(client), m_services(std::make_shared<const Services>(std::move(services))) {
    // Calling an empty std::function throws, so all six are checked here, before an edit is half
    // done.
    foundation::RequireServices(m_services->makeAddContact && m_services->makeAddChannel &&
                                    m_services->makeRemoveContact && m_services->makeMyChannelsUpdate &&
                                    m_services->makeUnsubscribeUser && m_services->makeUnsubscribeChannel,
                                "CPendingActionManager");
}

// Pending actions end with the user's objects, dropped without being undone.
CPendingActionManager::~CPendingActionManager() = default;

void CPendingActionManager::InsertContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    Start(std::make_shared<CInsertAction>(m_client, weak_from_this(), m_services, item));
}

void CPendingActionManager::RemoveContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    // An item that is neither a contact item nor a group is left alone, as are group members that
    // are not CBuddy objects.
    if (!item->IsContactItem()) {
        if (const auto group = std::dynamic_pointer_cast<BUDDY_::CGroup>(item)) {
            for (const auto& member : group->GetMembers()) {
                if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(member)) {
                    buddy->RemoveTag(group->GetName());
                }
            }
        }
        return;
    }
    const auto list = m_client->GetBuddyList();
    if (!list) {
        return;
    }
    // The item leaves the list before any request goes out; the action created below keeps a
    // shared pointer to it.
    list->RemoveItem(*item);
    // Below version 2 no echo would arrive, so a pending action would run into its deadline and
    // bring about an undo. The removal is therefore posted without one.
    if (m_client->GetProtocolVersion() < kEchoingProtocol) {
        RemoveAtProtocolOne(item);
        return;
    }
    Start(std::make_shared<CRemoveAction>(m_client, weak_from_this(), m_services, item));
}

void CPendingActionManager::Start(const std::shared_ptr<CPendingAction>& action) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_actions.push_back(action);
    }
    // The lock is already released here, because Send calls the controller.
    action->Send();
}

void CPendingActionManager::RemoveAtProtocolOne(const std::shared_ptr<BUDDY_::CItem>& item) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (channel && item->IsMultiUser()) {
        Post(m_services->makeMyChannelsUpdate(WideToUtf8(item->GetName()), false));
        Post(m_services->makeUnsubscribeChannel(channel));
        return;
    }
    Post(m_services->makeUnsubscribeUser(item->GetName()));
}

void CPendingActionManager::Post(const Job& job) {
    if (const auto runner = m_client->GetDispatcher()) {
        runner->AddJob(job);
    }
}

void CPendingActionManager::OnTimer() {
    // Calls 1 to 6 return at once and the 7th resets the counter, so an overdue echo is noticed up
    // to about seven seconds late. With three overdue actions, the last is undone two checks after
    // the first.
    if (++m_timerCalls < kTimerCallsPerCheck) {
        return;
    }
    m_timerCalls = 0;
    std::shared_ptr<CPendingAction> expired;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const std::int64_t nowMs = GetUnixTimeMs();
        const std::uint64_t tick = GetTickCount64Ms();
        // The search runs from the oldest action and passes over those whose request has not yet
        // succeeded, as their deadlines are still 0.
        const auto found =
            std::ranges::find_if(m_actions, [&](const auto& action) { return action->IsExpired(nowMs, tick); });
        if (found == m_actions.end()) {
            return;
        }
        expired = *found;
        m_actions.erase(found);
        // Erasing and undoing under one hold means that a late echo finds no action and is applied
        // as an ordinary edit on top of the undone state.
        expired->Revert();
    }
    // The local pointer keeps the erased action alive for this call, made outside the lock because
    // it reaches the controller.
    expired->ShowError();
}

bool CPendingActionManager::Remove(const std::shared_ptr<CPendingAction>& action) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find(m_actions, action);
    if (found == m_actions.end()) {
        return false;
    }
    m_actions.erase(found);
    return true;
}

bool CPendingActionManager::Withdraw(const std::shared_ptr<CPendingAction>& action) {
    THREAD_MISC::CGuard guard(m_lock);
    // Remove takes m_lock again, so this depends on a CLock that one thread may enter twice. The
    // outer guard must stay, as it joins removal and undo into one step.
    if (!Remove(action)) {
        return false;
    }
    action->Revert();
    return true;
}

std::size_t CPendingActionManager::GetPendingCount() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_actions.size();
}
