#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CNotification.h"
#include "foundation/CLock.h"

namespace NOTIFICATIONS {

// The user's pending notices in the order they came, for the whole process. Notices are added on the threads where
// the controller learns of them and read and removed on the UI thread; every operation is atomic under the lock, and
// a caller walking by index sees an empty pointer once the list shrank under it. Ids are never given twice.
class CNotificationMng {
public:
    using Notice = std::shared_ptr<CNotification>;

    // Each answers the notice that is in the list afterwards: a held like notice rather than a new one.
    // An empty text adds nothing; a held answer of the same text ignoring case is the like one.
    Notice AddProblemReportAnswer(const std::wstring& text);
    // At most one of each: a held one is answered unchanged, its text kept.
    Notice AddMicError(const std::wstring& text);
    Notice AddUpdateNotice(const std::wstring& text);

    std::size_t GetCount() const;
    // Empty when the index is out of range.
    Notice GetAt(std::size_t index) const;
    Notice FindById(std::uint32_t id) const;
    // Erases the first notice with the notice's id; answers whether there was one.
    bool Remove(const Notice& notice);
    // Keeps only the microphone-error and update notices, in their order: sign-in and sign-out drop the others.
    void RemoveInfoNotifications();
    // The type of the first microphone error or problem-report answer; else 4 when an update notice is held; else
    // the last notice's type; 0 for an empty list.
    std::uint32_t GetTopType() const;

protected:
    // Appends a notice of `type` unless `isLike` finds a held one, all under the lock. The types without a producer
    // in this edition are added only here.
    Notice AddUnlessHeld(std::uint32_t type, const std::wstring& text,
                         const std::function<bool(const CNotification&)>& isLike);

private:
    mutable THREAD_MISC::CLock m_lock;
    // Guarded by m_lock.
    std::vector<Notice> m_notices;
    std::uint32_t m_lastId = 0;
};

}  // namespace NOTIFICATIONS
