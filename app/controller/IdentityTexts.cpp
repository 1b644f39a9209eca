#include "app/controller/CClientCore.h"
#include "foundation/CUserSettingsWin32.h"

// The identity texts the session sends, and the counter of the session jobs that run.
namespace controller {

std::string CClientCore::GetDeviceId() {
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        if (!m_session.deviceId.empty()) {
            return m_session.deviceId;
        }
    }
    std::string id = GetMachineId();
    if (id.empty()) {
        id = m_settingsGroup.settings->GetClientUniqueId();
    }
    THREAD_MISC::CGuard guard(m_session.lock);
    if (m_session.deviceId.empty()) {
        m_session.deviceId = id;
    }
    return m_session.deviceId;
}

// No push service reaches this platform: the session sends both addresses empty.
std::string CClientCore::GetPushUri() {
    return {};
}

std::string CClientCore::GetPushTalkMessageUri() {
    return {};
}

void CClientCore::BeginSessionJob() {
    ++m_session.sessionJobs;
}

void CClientCore::EndSessionJob() {
    --m_session.sessionJobs;
}

bool CClientCore::IsSessionJobRunning() {
    return m_session.sessionJobs > 0;
}

}  // namespace controller
