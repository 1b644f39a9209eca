/*
 * Holds a single status for one remembered user, so a new user's sign-in overwrites the last
 * one's. Update settles it at sign-in and Remember replaces it; the mute pair leaves it alone and
 * answers a proposal for the caller to set.
 */
#include "app/controller/SignInStatusMemory.h"

#include "foundation/vocabulary/CaseFold.h"

namespace controller {

namespace {

bool FollowsTheUser(int status) {
    return status == SignInStatusMemory::kAvailable || status == SignInStatusMemory::kHeadphones;
}

}  // namespace

int SignInStatusMemory::Update(const std::wstring& userName, int status) {
    THREAD_MISC::CGuard guard(m_lock);
    if (IsEqualNoCase(userName, m_userName)) {
        if (FollowsTheUser(m_status)) {
            m_status = status;
        }
        return m_status;
    }
    // With 4 remembered, another user who signs in with 3 gets 4 back, while 2 is stored for
    // later.
    m_userName = userName;
    m_mutedBusy = false;
    if (FollowsTheUser(status)) {
        m_status = status;
        return m_status;
    }
    const int previous = m_status;
    m_status = kAvailable;
    return previous;
}

void SignInStatusMemory::Remember(int status) {
    THREAD_MISC::CGuard guard(m_lock);
    m_status = status;
}

int SignInStatusMemory::GetStatus() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_status;
}

std::optional<int> SignInStatusMemory::OnOutputMuted() {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_userName.empty() || !FollowsTheUser(m_status)) {
        return std::nullopt;
    }
    m_mutedBusy = true;
    m_beforeMute = m_status;
    return kBusy;
}

std::optional<int> SignInStatusMemory::OnOutputUnmuted() {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_mutedBusy) {
        return std::nullopt;
    }
    m_mutedBusy = false;
    // If busy was not remembered meanwhile, m_status still holds the status from before the mute.
    return m_status == kBusy ? m_beforeMute : m_status;
}

}  // namespace controller
