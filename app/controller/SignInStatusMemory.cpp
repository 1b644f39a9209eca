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
    m_userName = userName;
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

}  // namespace controller
