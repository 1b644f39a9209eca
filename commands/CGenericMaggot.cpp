/*
 * Builds one job per delivery attempt of a queued item. CreateJob first has the derived class
 * supply the history item, which Store keeps across attempts, then asks it for a job and prepares
 * that with the content key.
 */
#include "commands/CGenericMaggot.h"

#include "commands/CNetworkSendContent.h"
#include "foundation/Clocks.h"

CGenericMaggot::CGenericMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                               std::string eid, std::vector<std::uint8_t> contentKey, commands::Services services)
    : IPostage(std::move(owner)),
      m_recipient(std::move(recipient)),
      m_contentKey(std::move(contentKey)),
      m_eid(std::move(eid)),
      m_services(std::move(services)) {
    GetSystemFileTime(&m_created);
}

std::shared_ptr<CNetworkJob> CGenericMaggot::CreateJob(CClient* client) {
    if (!GetHistoryItem(client)) {
        return nullptr;
    }
    auto job = MakeJob(client);
    if (job) {
        // The flag is raised only once a job exists, so an attempt that built none does not count
        // as the first.
        job->PrepareAttempt(m_notFirst, client, m_contentKey);
        m_notFirst = true;
    }
    return job;
}

std::shared_ptr<CHistoryItem> CGenericMaggot::Store(std::shared_ptr<CHistoryItem> item) {
    // A later item is dropped and the first one returned.
    if (!m_historyItem) {
        m_historyItem = std::move(item);
    }
    return m_historyItem;
}
