#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/CLock.h"

class CClient;
class CSoloContactBase;

namespace BUDDY_ {
class CItem;
}

// Solo mode: while a solo contact is set, live messages from other items do not start. The user sets it on one item
// and may end it; an emergency makes its participants the solo contact, which the user cannot end.
//
// Threads: the UI thread changes the mode; the threads that start incoming messages ask AllowsRealtimeMessage. The
// lock guards the solo contact; CClient::OnSoloModeChanged, which asks AllowsRealtimeMessage again, and the log come
// only after it is released.
class CSoloManager {
public:
    explicit CSoloManager(CClient* client);
    ~CSoloManager();
    CSoloManager(const CSoloManager&) = delete;
    CSoloManager& operator=(const CSoloManager&) = delete;

    bool IsActive() const;
    // An emergency holds solo mode: the user cannot end it.
    bool IsEmergency() const;
    // Whether a live message from the item may start: always without a solo contact or without an item.
    bool AllowsRealtimeMessage(const std::shared_ptr<BUDDY_::CItem>& item) const;
    // The user's command to listen to this item only; refused during an emergency.
    void PromoteSolo(const std::shared_ptr<BUDDY_::CItem>& item);
    // Moves a user's solo mode on to another item; nothing while solo mode is off or an emergency holds it.
    void SetSolo(const std::shared_ptr<BUDDY_::CItem>& item);
    // Ends a user's solo mode.
    void Stop();
    // Ends a user's solo mode on the item of `itemKey`, which left the list.
    void Reject(const std::string& itemKey);
    // Adds a participant to the emergency solo contact, which takes the place of any other.
    void AddEmergencyParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId);
    void RemoveEmergencyParticipant(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& emergencyId);
    void StopEmergency();

private:
    // Under the lock: the old solo contact goes first, so that its item's mark is cleared before the new one's is
    // set, even when it is the same item.
    template <class Solo, class... Args>
    void Replace(const Args&... args) {
        m_solo.reset();
        m_solo = std::make_shared<Solo>(args...);
    }
    // Clears the solo contact when `ends` holds for it; answers whether it did.
    bool ClearIf(const std::function<bool(const CSoloContactBase& solo)>& ends);

    CClient* const m_client;
    mutable THREAD_MISC::CLock m_lock;
    // Guarded by m_lock; empty while solo mode is off.
    std::shared_ptr<CSoloContactBase> m_solo;
};
