#include "commands/CPostOffice.h"

#include <algorithm>

#include "client/CClient.h"
#include "commands/IPostage.h"
#include "foundation/Clocks.h"
#include "net/CNetworkDispatcher.h"

CPostOffice::CPostOffice(CClient* client) : m_client(client) {}

CPostOffice::~CPostOffice() = default;

bool CPostOffice::Post(const std::shared_ptr<IPostage>& item) {
    const auto runner = m_client->GetDispatcher();
    if (!item || !runner) {
        return false;
    }
    const auto job = item->StartAttempt(m_client);
    if (!job) {
        return false;
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_items.push_back(item);
    }
    runner->AddJob(job);
    return true;
}

void CPostOffice::Step() {
    const auto ended = TakeEnded();
    for (const auto& item : ended) {
        item->Report();
    }
    // Without a runner no attempt could run: the due items wait for one.
    const auto runner = m_client->GetDispatcher();
    const auto due = runner ? FirstDue() : nullptr;
    // An item that cannot build its job is given up and told at the next step.
    if (const auto job = due ? due->StartAttempt(m_client) : nullptr) {
        runner->AddJob(job);
    }
}

std::size_t CPostOffice::Count() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_items.size();
}

std::vector<std::shared_ptr<IPostage>> CPostOffice::TakeEnded() {
    std::vector<std::shared_ptr<IPostage>> kept;
    std::vector<std::shared_ptr<IPostage>> ended;
    THREAD_MISC::CGuard guard(m_lock);
    for (auto& item : m_items) {
        (item->GetState() == IPostage::kPending ? kept : ended).push_back(std::move(item));
    }
    m_items = std::move(kept);
    return ended;
}

// Only the stepping thread starts retries, so the item found stays due until it starts.
std::shared_ptr<IPostage> CPostOffice::FirstDue() const {
    const std::uint64_t now = GetTickCount64Ms();
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find_if(m_items, [now](const auto& item) { return item->IsDue(now); });
    return found == m_items.end() ? nullptr : *found;
}
