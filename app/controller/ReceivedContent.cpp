#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "app/controller/CEmergencyManager.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/ProcessFlags.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"

// Call alerts and texts that came from the network, into the alert queue and the history. Called on the job runners'
// threads.
namespace controller {

namespace {

// Seconds since 1970 as a file time; 0 is `fallback`.
plat::FILETIME FileTimeOrElse(std::int64_t seconds, plat::FILETIME fallback) {
    return seconds != 0 ? UnixTimeToFileTime(seconds) : fallback;
}

}  // namespace

CCallAlertQueue* CClientCore::GetCallAlertQueue() {
    return m_contacts.callAlerts.get();
}

// The session reads an absent "id" as 0, which the queue knows as -1. The alert is sent at `time` and received at
// `timestamp`, each in seconds since 1970 and 0 when the command had none; a repeat the queue drops is not stored.
void CClientCore::OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                      const std::wstring& text, const std::wstring& fullName, std::uint32_t id,
                                      const std::string& eid, const std::string& uid, const std::string& emergencyId,
                                      std::int64_t time, std::int64_t timestamp, int level,
                                      const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) {
    const auto& settings = m_settingsGroup.settings;
    const int maxRepeats = settings ? static_cast<int>(settings->GetMaxAlertRepeats()) : 0;
    plat::FILETIME now;
    GetSystemFileTime(&now);
    const plat::FILETIME received = FileTimeOrElse(timestamp, now);
    const plat::FILETIME sent = FileTimeOrElse(time, received);
    const auto alert =
        m_contacts.callAlerts->Add(item, author, text, id != 0 ? static_cast<int>(id) : -1, sent, received, level,
                                   maxRepeats != 0 ? maxRepeats : -1, eid, uid, emergencyId);
    if (!alert) {
        return;
    }
    alert->SetAuthorLink(crosslink);
    if (!fullName.empty()) {
        alert->SetAuthorFullName(fullName);
    }
    ReceivedCallAlert record{item, author, fullName, text, level, eid, uid, emergencyId, crosslink, {}, {}};
    record.time = FileTimeOrElse(time, now);
    record.sentTime = FileTimeOrElse(timestamp, record.time);
    const auto history = GetHistoryManager();
    const auto stored = history ? history->AddIncomingCallAlert(record, alert) : nullptr;
    alert->LinkHistoryItem(stored);
    if (!emergencyId.empty() && IsBusinessEdition()) {
        if (stored) {
            m_contacts.emergencies->PrecacheMedia(stored);
            history->SetItemRead(stored, true);
        }
        m_contacts.callAlerts->Remove(alert);
        return;
    }
    m_contacts.callAlertsPending = true;
}

void CClientCore::OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                        const std::wstring& fullName, const std::wstring& text, std::uint32_t /*id*/,
                                        const std::string& eid, const std::string& uid, std::int64_t sentTime,
                                        std::int64_t /*timestamp*/,
                                        const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) {
    const auto history = GetHistoryManager();
    if (!history) {
        return;
    }
    const auto added =
        history->AddIncomingText(item, author, fullName, text, FileTimeOrElse(sentTime, {}), eid, uid, crosslink);
    if (!added) {
        return;
    }
    m_contacts.buddyList->AddNewMessageRef(item, added->GetHistoryId());
    PlayNotificationSound(7);
    RefreshContact(item);
    if (m_settingsGroup.settings->GetOpenConversations()) {
        ShowItemInChat(item, false);
    }
}

}  // namespace controller
