/*
 * Runs the controller's worker loop, which sleeps until an event or a time limit, serves the voice
 * messages at each wake, and in steps at least ten seconds apart saves the contact list and
 * settings and starts the update download. Wakes come at irregular times, so the steps are timed
 * by the clock and not by counting wakes. The loop uses m_voice.messages without a test, so it
 * must exist before the loop starts.
 */
#include <algorithm>

#include "app/controller/CClientCore.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/PortableMode.h"
#include "messaging/CMessageManager.h"
#include "net/CAutoUpdate.h"
#include "net/CServers.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/Messages.h"

namespace controller {

namespace {

constexpr plat::DWORD kLongestWaitMs = 10000;
constexpr std::uint64_t kStepMs = 10000;
constexpr std::uint64_t kContactListCheckMs = 180000;
constexpr std::uint64_t kUpdateCheckMs = 21600000;

}  // namespace

plat::DWORD CClientCore::WorkerWait(plat::DWORD wait) {
    return std::min(wait, m_voice.messages->GetMaintenanceWait());
}

void CClientCore::WorkerLoop() {
    m_workerRunning = true;
    std::uint64_t nextUpdateCheck = GetTickCount64Ms() + kUpdateCheckMs;
    std::uint64_t nextStep = GetTickCount64Ms() + kStepMs;
    std::uint64_t nextListCheck = 0;
    const plat::HANDLE exitEvent = m_settingsGroup.servers->CreateNetworkEvent(L"", true);
    plat::DWORD wait = kLongestWaitMs;
    // Both flags are read only between waits: a stop takes effect at once only if m_wakeEvent is
    // signalled too, else when the wait runs out.
    while (!m_workerStop && !m_session.exitRequested) {
        wait = WorkerWait(wait);
        const plat::HANDLE events[] = {exitEvent, m_wakeEvent};
        const plat::DWORD woken = exitEvent != nullptr ? plat::WaitForMultipleObjects(2, events, false, wait)
                                                       : plat::WaitForSingleObject(m_wakeEvent, wait);
        // Index 0 is the exit event only in the double wait. In the single wait the same result
        // means m_wakeEvent, hence the null test.
        if (exitEvent != nullptr && woken == plat::WAIT_OBJECT_0) {
            PostExitCommand();
            break;
        }
        m_voice.messages->BackgroundStep();
        m_voice.messages->Maintain();
        const std::uint64_t now = GetTickCount64Ms();
        // An early wake waits only for the rest of the step: with the next step at 60000 and now
        // 53000, the wait is 7000 ms.
        if (now < nextStep) {
            wait = static_cast<plat::DWORD>(std::min<std::uint64_t>(nextStep - now, kLongestWaitMs));
            continue;
        }
        nextStep = now + kStepMs;
        wait = kLongestWaitMs;
        // nextListCheck starts at 0, so the first step that finds the user signed in saves at
        // once, and later saves are three minutes apart.
        if (m_session.state == SessionState::SignedIn && now >= nextListCheck) {
            SaveContactListCache();
            m_settingsGroup.settings->Save(L"");
            nextListCheck = now + kContactListCheckMs;
        }
        if (now >= nextUpdateCheck) {
            nextUpdateCheck = now + kUpdateCheckMs;
            if (!IsPortableMode() && m_settingsGroup.updater) {
                m_settingsGroup.updater->StartDownloadThread();
            }
        }
    }
    if (exitEvent != nullptr) {
        plat::CloseHandle(exitEvent);
    }
    m_workerRunning = false;
}

void CClientCore::SaveContactListCache() {
    const auto& list = m_contacts.buddyList;
    if (!list || !(list->IsModified() || m_session.state == SessionState::SigningOut)) {
        return;
    }
    // Cleared before the text is built, so a change that sets the flag meanwhile is kept for the
    // next save.
    list->SetModified(false);
    std::string text;
    if (list->WriteCacheJson(text, true, list->IsSettingsFlagSet())) {
        m_settingsGroup.settings->SaveBuddyListFile(GetAccountName(), text);
    }
}

// The list the cache holds replaces the one in memory, as a logon that finds the list unchanged reads it.
void CClientCore::ReloadContactListCache() {
    const auto& settings = m_settingsGroup.settings;
    std::string text;
    if (settings && settings->LoadBuddyListFile(GetAccountName(), text) &&
        m_contacts.buddyList->CheckCachedList(text)) {
        OnBuddyListReceived(text, false);
    }
}

}  // namespace controller
