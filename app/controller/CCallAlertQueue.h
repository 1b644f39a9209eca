#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controller/CAlert.h"

// The received call alerts until the user answers, drops or outlives them, newest first by received time (alerts
// received at the same time in order of arrival), with each contact's latest alert. Alerts arrive on the client
// node's receiving thread while the alert window and the contact rows read them on the UI thread, so every operation
// holds the queue's lock for its whole work; nothing else is locked inside.
class CCallAlertQueue {
public:
    // Repeats within a minute and repeats of a still pending alert are dropped (none); with `maxShowings` -1 the
    // alert stays pending however often it is shown.
    std::shared_ptr<CAlert> Add(const std::shared_ptr<BUDDY_::CItem>& contact, const std::wstring& authorName,
                                const std::wstring& text, int id, plat::FILETIME sentTime, plat::FILETIME receivedTime,
                                int level, int maxShowings, const std::string& eid, const std::string& uid,
                                const std::string& emergencyId);

    int GetCount() const;
    // None past the end or before the start.
    std::shared_ptr<CAlert> GetAt(int index) const;
    std::shared_ptr<CAlert> GetFirst() const;
    // The newest alert with showings left.
    std::shared_ptr<CAlert> GetFirstPending() const;
    std::shared_ptr<CAlert> FindByContact(const std::shared_ptr<BUDDY_::CItem>& contact) const;

    // Removes the first alert with the alert's id, text and contact; the contact's next newest alert becomes its
    // latest. True when one was removed.
    bool Remove(const std::shared_ptr<CAlert>& alert);
    // Forgets the contact's latest alert only: the window still lists its alerts.
    void RemoveContact(const std::shared_ptr<BUDDY_::CItem>& contact);
    // Removes every alert of the contacts.
    void RemoveContacts(const std::vector<std::shared_ptr<BUDDY_::CItem>>& contacts);
    void Clear();
    // One showing used up for every alert.
    void Tick();

private:
    using AlertList = std::vector<std::shared_ptr<CAlert>>;

    bool IsRepeatLocked(const std::string& key, const std::wstring& text, plat::FILETIME sentTime) const;
    void EraseFirstLocked(const std::string& key, const std::wstring& text);
    void InsertLocked(const std::shared_ptr<CAlert>& alert);

    mutable std::mutex m_lock;
    AlertList m_alerts;
    std::map<std::string, std::shared_ptr<CAlert>> m_latest;
    // A newer alert of a contact replaces its older one with the same text.
    bool m_oneEntryPerText = true;
};
