/*
 * Holds the pending notices in a vector in order of arrival, with one lock around each operation.
 * The three public ways of adding differ only in the likeness test they pass to a common step,
 * which searches and appends. Callers receive shared pointers, so a notice they hold stays valid
 * after another thread removes it from the list.
 */
#include "contacts/CNotificationMng.h"

#include <algorithm>

#include "foundation/vocabulary/CaseFold.h"

namespace NOTIFICATIONS {

CNotificationMng::Notice CNotificationMng::AddProblemReportAnswer(const std::wstring& text) {
    if (text.empty()) {
        return nullptr;
    }
    return AddUnlessHeld(CNotification::kProblemReportAnswer, text, [&text](const CNotification& held) {
        // The text counts here, unlike for the other two kinds, so answers with different texts
        // stand side by side.
        return held.GetType() == CNotification::kProblemReportAnswer && IsEqualNoCase(held.GetText(), text);
    });
}

CNotificationMng::Notice CNotificationMng::AddMicError(const std::wstring& text) {
    return AddUnlessHeld(CNotification::kMicError, text,
                         [](const CNotification& held) { return held.GetType() == CNotification::kMicError; });
}

CNotificationMng::Notice CNotificationMng::AddUpdateNotice(const std::wstring& text) {
    return AddUnlessHeld(CNotification::kUpdate, text,
                         [](const CNotification& held) { return held.GetType() == CNotification::kUpdate; });
}

CNotificationMng::Notice CNotificationMng::AddUnlessHeld(std::uint32_t type, const std::wstring& text,
                                                         const std::function<bool(const CNotification&)>& isLike) {
    THREAD_MISC::CGuard guard(m_lock);
    // Search and append share one hold of the lock; otherwise two threads reporting the same error
    // could both find nothing and both append.
    const auto held = std::ranges::find_if(m_notices, [&isLike](const Notice& notice) { return isLike(*notice); });
    if (held != m_notices.end()) {
        return *held;
    }
    // The counter rises only when a notice is really added and does not fall on removal: after ids
    // 1 and 2, removing 2 still makes the next one 3.
    return m_notices.emplace_back(std::make_shared<CNotification>(type, text, ++m_lastId));
}

std::size_t CNotificationMng::GetCount() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_notices.size();
}

CNotificationMng::Notice CNotificationMng::GetAt(std::size_t index) const {
    THREAD_MISC::CGuard guard(m_lock);
    // The index is tested under the same lock as the access, since a count obtained earlier from
    // GetCount may be out of date.
    return index < m_notices.size() ? m_notices[index] : nullptr;
}

CNotificationMng::Notice CNotificationMng::FindById(std::uint32_t id) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find_if(m_notices, [id](const Notice& notice) { return notice->GetId() == id; });
    return found != m_notices.end() ? *found : nullptr;
}

bool CNotificationMng::Remove(const Notice& notice) {
    if (!notice) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_lock);
    // Comparing ids rather than pointers finds the entry through any notice object that carries
    // the same id.
    const auto found =
        std::ranges::find_if(m_notices, [&notice](const Notice& held) { return held->GetId() == notice->GetId(); });
    if (found == m_notices.end()) {
        return false;
    }
    m_notices.erase(found);
    return true;
}

void CNotificationMng::RemoveInfoNotifications() {
    THREAD_MISC::CGuard guard(m_lock);
    std::erase_if(m_notices, [](const Notice& notice) {
        // Problem-report answers go as well, although GetTopType ranks them with microphone
        // errors.
        return notice->GetType() != CNotification::kMicError && notice->GetType() != CNotification::kUpdate;
    });
}

std::uint32_t CNotificationMng::GetTopType() const {
    THREAD_MISC::CGuard guard(m_lock);
    bool update = false;
    for (const Notice& notice : m_notices) {
        const std::uint32_t type = notice->GetType();
        if (type == CNotification::kMicError || type == CNotification::kProblemReportAnswer) {
            return type;
        }
        // An update is only remembered, because a later error or answer outranks it. Types 4, 6, 5
        // give 5; types 4, 6 give 4; types 6, 7 give 7.
        update = update || type == CNotification::kUpdate;
    }
    if (update) {
        return CNotification::kUpdate;
    }
    return m_notices.empty() ? 0 : m_notices.back()->GetType();
}

}  // namespace NOTIFICATIONS
