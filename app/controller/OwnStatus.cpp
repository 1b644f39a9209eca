#include "app/controller/CClientCore.h"
#include "foundation/CUserSettingsWin32.h"

// The user's own status: the status in force, the stored one restored after sign-in, and the custom text of each
// code. The session lock guards both records and the custom texts, since the job runners' threads (session
// callbacks) change the status as well as the UI thread.
namespace controller {
namespace {

constexpr int kOffline = 0;
constexpr int kAvailable = 2;
constexpr int kHeadphones = 5;

}  // namespace

int CClientCore::GetStatusCode() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.ownStatus.code;
}

void CClientCore::GetOwnStatusRecord(CStatusRecord& status) {
    THREAD_MISC::CGuard guard(m_session.lock);
    status = m_session.ownStatus;
}

void CClientCore::SetStatus(const CStatusRecord& requested, bool send, bool remember) {
    CStatusRecord status = requested;
    if (status.code != kOffline && IsGatewayMode()) {
        status.code = kAvailable;
    }
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        if (m_session.ownStatus.code == status.code && m_session.ownStatus.text == status.text) {
            return;
        }
        m_session.ownStatus = status;
        if (status.code != kOffline) {
            m_session.storedStatus = status;
        }
    }
    if (status.code != kAvailable && status.code != kHeadphones) {
        HoldBackLiveMessages();
    }
    PostRefreshStatus();
    if (send && m_session.state == SessionState::SignedIn) {
        PostOwnStatus();
    }
    if (remember) {
        m_settingsGroup.settings->SetLastStatus(status.code);
        m_session.signInStatus.Remember(status.code);
    }
}

int CClientCore::GetStatusMessage(int code, std::wstring& text) {
    THREAD_MISC::CGuard guard(m_session.lock);
    text = m_settingsGroup.settings->GetCustomStatusMessage(code);
    return code;
}

void CClientCore::SetStatusMessage(int code, const std::wstring& text) {
    CStatusRecord own;
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_settingsGroup.settings->SetCustomStatusMessage(code, text);
        own = m_session.ownStatus;
    }
    if (IsSignedIn() && own.code == code) {
        SetStatus({text, code}, true, false);
    }
}

}  // namespace controller
