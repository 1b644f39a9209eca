/*
 * Builds a new network job for each attempt to send a call alert. The history item and the
 * creation time stay in the object between calls, so later attempts reuse the same entry and
 * differ in the flag and server offset they get.
 */
#include "commands/CAlertMaggot.h"

#include "client/CClient.h"
#include "commands/CNetworkChannelCallAlert2.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"

CAlertMaggot::CAlertMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                           std::wstring text, int level, std::string eid, std::vector<std::uint8_t> contentKey,
                           commands::Services services)
    : IPostage(std::move(owner)),
      m_recipient(std::move(recipient)),
      m_contentKey(std::move(contentKey)),
      m_text(std::move(text)),
      m_eid(std::move(eid)),
      m_services(std::move(services)),
      m_created(GetUnixTime()),
      m_level(level) {}

std::shared_ptr<CNetworkJob> CAlertMaggot::CreateJob(CClient* client) {
    // Runs until an item exists, so a retry adds no second history entry. Without settings, the
    // history flag is passed as false.
    if (!m_historyItem && m_services.addOutgoingCallAlert) {
        const auto settings = client->GetSettings();
        m_historyItem = m_services.addOutgoingCallAlert(m_recipient, m_text, m_eid, m_level,
                                                        settings && settings->GetEnableHistory());
    }
    if (!m_historyItem) {
        return nullptr;
    }
    // The offset is read anew for each attempt: created at 1000, the alert gets 1005 with offset
    // 5.
    const std::int64_t sts = client->GetServerTimeOffset() + m_created;
    std::shared_ptr<CNetworkCallAlert2> job;
    if (m_recipient && m_recipient->IsMultiUser()) {
        job = std::make_shared<CNetworkChannelCallAlert2>(client, m_recipient, m_eid, m_historyItem, sts, m_text,
                                                          m_level, m_services, MakeAttemptCallback());
    } else {
        job = std::make_shared<CNetworkCallAlert2>(client, m_recipient, m_eid, m_historyItem, sts, m_text, m_services,
                                                   MakeAttemptCallback());
    }
    job->PrepareAttempt(m_notFirst, client, m_contentKey);
    // Set only once a job is built, so a call that returned null does not count as the first
    // attempt.
    m_notFirst = true;
    return job;
}
