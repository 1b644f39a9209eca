/*
 * Drives one pending edit from its request to its outcome. Sending hands the runner a request that
 * reports back to the action. Success starts the wait for the echo, while a failure goes through
 * the manager, which decides whether the action is still pending. The manager polls the expiry
 * test from its timer and matches pushed commands against the action.
 */
#include "contacts/CPendingAction.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/CaseFold.h"
#include "net/CNetworkDispatcher.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/JobResult.h"

namespace {

// How long an echo may take after its request succeeded.
constexpr std::int64_t kEchoWaitMs = 40000;
// The kind of popup that tells of a failed contact edit.
constexpr int kContactErrorPopup = 4;

}  // namespace

CPendingAction::CPendingAction(CClient* client, std::weak_ptr<CPendingActionManager> manager,
                               std::shared_ptr<const Services> services, std::shared_ptr<BUDDY_::CItem> item)
    : m_client(client), m_services(std::move(services)), m_item(std::move(item)), m_manager(std::move(manager)) {}

CPendingAction::~CPendingAction() = default;

void CPendingAction::Send() {
    // The action must already be owned by a shared pointer here, or weak_from_this would be empty;
    // so Send cannot run in a constructor.
    auto request = BuildRequest(std::make_unique<CWeakFunctionConsequence>(weak_from_this()));
    if (const auto runner = m_client->GetDispatcher()) {
        runner->AddJob(request);
    }
}

void CPendingAction::OnJobDone(const std::shared_ptr<CNetworkJob>&, int code) {
    if (code == JobResult::kSuccess) {
        THREAD_MISC::CGuard guard(m_lock);
        // Both deadlines are set under one lock, so IsExpired cannot see one without the other.
        // Success at tick 100000 gives 140000, and 140001 is the first tick that counts as past
        // it.
        m_echoDeadlineMs = GetUnixTimeMs() + kEchoWaitMs;
        m_echoDeadlineTick = GetTickCount64Ms() + kEchoWaitMs;
        return;
    }
    const auto manager = m_manager.lock();
    if (!manager) {
        return;
    }
    // Erasing the action from the manager may release its last other owner, and ShowError still
    // runs on it afterwards.
    const auto self = shared_from_this();
    if (code == JobResult::kCancelled) {
        // Withdraw answers false when an echo or the timer took the action first, so it is neither
        // undone nor reported twice.
        manager->Remove(self);
    } else if (manager->Withdraw(self)) {
        ShowError();
    }
}

bool CPendingAction::IsExpired(std::int64_t nowMs, std::uint64_t tick) const {
    THREAD_MISC::CGuard guard(m_lock);
    // Requiring both clocks keeps a wall clock that is set forward from expiring the action early.
    return m_echoDeadlineTick != 0 && m_echoDeadlineMs < nowMs && m_echoDeadlineTick < tick;
}

void CPendingAction::ShowError() {
    const std::wstring text = ErrorText();
    if (!text.empty()) {
        m_client->ShowContactNotification(kContactErrorPopup, text);
    }
}

bool CPendingAction::IsCommandAboutItem(const BUDDY_::BuddyListCommand& command, const char* name) const {
    return command.command == name && command.channel == m_item->IsMultiUser() &&
           IsEqualNoCase(command.name, m_item->GetName());
}
