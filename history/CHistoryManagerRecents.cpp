#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"

// When the store's mode no longer follows the setting EnableHistory, the user is signed in again (or, while offline,
// disconnected), so that the next logon makes a manager whose store follows it.
void CHistoryManager::ApplySettings() {
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    if (settings && m_store->IsHistoryDisabled() == settings->GetEnableHistory()) {
        const int status = m_controller->GetStatusCode();
        if (status == 0 || status == 1) {
            m_controller->OnDisconnected(false);
        } else {
            m_controller->SignInAgain(std::wstring(), std::wstring());
        }
    }
    CountUnanswered(true);
}

// Mode 0 counts nothing as unanswered; mode 2 looks back `interval` seconds only.
std::shared_ptr<CHistoryItem> CHistoryManager::FirstUnanswered(const std::string& key, int mode,
                                                               std::int64_t interval) {
    return mode == 0 ? nullptr : m_store->FindFirstUnanswered(key, mode == 2 ? interval : 0);
}

bool CHistoryManager::IsRecentUnanswered(const std::string& recentId, int mode, int /*reserved*/,
                                         std::int64_t interval) {
    return FirstUnanswered(recentId, mode, interval) != nullptr;
}

void CHistoryManager::SetRecentAnswered(const std::string& recentId) {
    m_store->SetRecentAnswered(recentId, plat::FILETIME{});
}

void CHistoryManager::ReloadRecents() {
    RecentsMap recents;
    m_store->GetRecents(recents);
    ReplaceRecents(recents);
    DropEntriesWithoutItem();
    NotifyListeners(IRecentAutoSnapshot::kReset, nullptr);
    CountUnanswered(true);
}

void CHistoryManager::DeleteRecent(const std::string& key) {
    m_store->DeleteRecent(key);
    ReloadRecents();
}

std::shared_ptr<CHistoryItem> CHistoryManager::GetFirstUnanswered(const std::string& key) {
    const auto settings = m_controller ? m_controller->GetSettings() : nullptr;
    if (!settings) {
        return nullptr;
    }
    return FirstUnanswered(key, settings->GetUnansweredCallsMode(), settings->GetUnansweredBalancedMaxInterval());
}
