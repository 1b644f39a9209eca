#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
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

void CClientCore::OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                      const std::wstring& text, const std::wstring& fullName, std::uint32_t /*id*/,
                                      const std::string& eid, const std::string& uid, const std::string& emergencyId,
                                      std::int64_t time, std::int64_t timestamp, int level,
                                      const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) {
    const auto& settings = m_settingsGroup.settings;
    const int repeatLimit = settings ? static_cast<int>(settings->GetMaxAlertRepeats()) : -1;
    plat::FILETIME now;
    GetSystemFileTime(&now);
    ReceivedCallAlert alert{item, author, fullName, text, level, eid, uid, emergencyId, crosslink, {}, {}};
    alert.time = FileTimeOrElse(time, now);
    alert.sentTime = FileTimeOrElse(timestamp, alert.time);
    const auto entry = m_contacts.callAlerts->Add(alert, repeatLimit);
    const auto history = GetHistoryManager();
    const auto stored = history ? history->AddIncomingCallAlert(alert, entry) : nullptr;
    m_contacts.callAlerts->Attach(entry, stored);
    if (!emergencyId.empty() && IsBusinessEdition()) {
        if (stored) {
            history->SetItemRead(stored, true);
        }
        m_contacts.callAlerts->Remove(entry);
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
