/*
 * Keeps at most one solo contact and decides by it which live messages may start. Changes are made
 * under m_lock, and the client is told only after the guard's scope has closed, because its
 * handler comes back to AllowsRealtimeMessage, which takes the same lock. The flag given to
 * OnSoloModeChanged says whether a solo contact was set before the change.
 */
#include "contacts/CSoloManager.h"

#include "client/CClient.h"
#include "contacts/CEmergencySoloContact.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"

CSoloManager::CSoloManager(CClient* client) : m_client(client) {}

CSoloManager::~CSoloManager() = default;

bool CSoloManager::IsActive() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_solo != nullptr;
}

bool CSoloManager::IsEmergency() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_solo && !m_solo->IsUserStoppable();
}

bool CSoloManager::AllowsRealtimeMessage(const std::shared_ptr<BUDDY_::CItem>& item) const {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (!m_solo || !item || m_solo->Accepts(item)) {
            return true;
        }
    }
    LogToClient(m_client, kLogInfo, L"Don't start new rt message: rejected by solo");
    return false;
}

void CSoloManager::PromoteSolo(const std::shared_ptr<BUDDY_::CItem>& item) {
    bool wasActive = false;
    bool refused = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        wasActive = m_solo != nullptr;
        // Testing wasActive first keeps a null m_solo from being used; with solo mode off nothing
        // refuses the promotion.
        refused = wasActive && !m_solo->IsUserStoppable();
        if (!refused) {
            Replace<CSoloContactBase>(item);
        }
    }
    if (refused) {
        LogToClient(m_client, kLogInfo, L"Can't promote new solo contact");
        return;
    }
    // A null item gets this far too: it becomes a solo contact with an empty key and is logged
    // with an empty name.
    LogToClient(m_client, kLogInfo, L"Solo contact <%s> has been promoted", item ? item->GetName() : std::wstring());
    m_client->OnSoloModeChanged(wasActive);
}

void CSoloManager::SetSolo(const std::shared_ptr<BUDDY_::CItem>& item) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The present solo contact judges the new item before Replace destroys it. Past this test
        // solo mode was on already, hence the constant true for the client.
        if (!m_solo || !m_solo->CanBeReplaced(item)) {
            return;
        }
        Replace<CSoloContactBase>(item);
    }
    m_client->OnSoloModeChanged(true);
}

void CSoloManager::Stop() {
    if (ClearIf([](const CSoloContactBase& solo) { return solo.IsUserStoppable(); })) {
        LogToClient(m_client, kLogInfo, L"Solo mode has been stopped");
        m_client->OnSoloModeChanged(true);
    }
}

void CSoloManager::Reject(const std::string& itemKey) {
    // Both conditions must hold: an emergency stays even if its key matches, and so does a user's
    // solo contact on another item.
    if (ClearIf(
            [&itemKey](const CSoloContactBase& solo) { return solo.IsUserStoppable() && solo.GetKey() == itemKey; })) {
        LogToClient(m_client, kLogInfo, L"Solo mode has been rejected");
        m_client->OnSoloModeChanged(true);
    }
}

void CSoloManager::AddEmergencyParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId) {
    bool wasActive = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        wasActive = m_solo != nullptr;
        // A user's solo contact answers false here, so it is replaced below just as if solo mode
        // were off. When the current contact takes the participant in, the mode stays as it was
        // and the client is not told.
        if (wasActive && m_solo->AddParticipant(item, emergencyId)) {
            return;
        }
        Replace<CEmergencySoloContact>(item, emergencyId);
    }
    m_client->OnSoloModeChanged(wasActive);
}

void CSoloManager::RemoveEmergencyParticipant(const std::shared_ptr<BUDDY_::CItem>& item,
                                              const std::string& emergencyId) {
    bool noneLeft = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // `noneLeft` carries the answer out of the locked scope, so that the client can be told
        // without the lock.
        if (!m_solo || !m_solo->RemoveParticipant(item, emergencyId, noneLeft)) {
            return;
        }
    }
    if (noneLeft) {
        m_client->OnSoloModeChanged(true);
    }
}

void CSoloManager::StopEmergency() {
    // The reverse of the test in Stop: a solo contact the user chose survives this call.
    if (ClearIf([](const CSoloContactBase& solo) { return !solo.IsUserStoppable(); })) {
        m_client->OnSoloModeChanged(true);
    }
}

// Test and removal share one lock, so the contact that `ends` approved is the one cleared; no
// other thread can swap it in between. Callers notify the client only on true, when the lock is
// free again.
bool CSoloManager::ClearIf(const std::function<bool(const CSoloContactBase& solo)>& ends) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_solo || !ends(*m_solo)) {
        return false;
    }
    // This drops the last reference, so the destructor clears the item's mark while the lock is
    // still held.
    m_solo.reset();
    return true;
}
