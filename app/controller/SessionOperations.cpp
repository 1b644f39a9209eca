#include "app/controller/CClientCore.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "session/CNetworkSetUdpMode.h"

// The session's texts, sign-in and sign-out, its results and the connection's events. What later steps of the
// controller build answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::CheckUnknownContact(const std::string& /*userName*/, bool /*first*/, bool /*second*/) {}

void CClientCore::SetAutoLogin(bool on) {
    if (const auto& settings = m_settingsGroup.settings) {
        settings->SetAutoLogin(on);
    }
}

// The desktop session's autostart entry starts the program at the user's next login.
void CClientCore::SetAutostart(bool on) {
    if (const auto& settings = m_settingsGroup.settings) {
        settings->SetAutostart(on);
    }
}

int CClientCore::UpdateSignInStatus(const std::wstring& userName, int status) {
    return m_session.signInStatus.Update(userName, status);
}

// The user signs in while the lost session's own sign-in again is still pending (she signed out meanwhile): that
// one is dropped, so that the tick does not sign the new session out and in again, and the panel and the contact
// list start afresh.
void CClientCore::PrepareSignIn() {
    if (!m_session.reSignInPending.exchange(false)) {
        return;
    }
    m_voice.gate->SetCondition1(false);
    NotifySignInDialog(0, false);
    Views().SetSignInProgress(true, false);
    ReloadContactListCache();
}

void CClientCore::OnDisconnected(bool /*reason*/) {
    StopTransmit();
    m_voice.gate->SetCondition1(false);
    m_session.reSignInPending = true;
}

// Called on the link's receiving thread when the relay stopped answering: the supernode hears that datagrams no
// longer reach this client, and where its status now comes from.
void CClientCore::OnUdpDisabled(bool sendStatus) {
    m_session.udpOff = true;
    if (sendStatus) {
        PostOwnStatus();
    }
    PostNetworkJob(std::make_shared<CNetworkSetUdpMode>(this));
}

}  // namespace controller
