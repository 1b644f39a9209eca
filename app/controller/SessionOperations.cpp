#include "app/controller/CClientCore.h"
#include "foundation/CConditionGate.h"
#include "session/CNetworkSetUdpMode.h"

// The session's texts, sign-in and sign-out, its results and the connection's events. What later steps of the
// controller build answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::CheckUnknownContact(const std::string& /*userName*/, bool /*first*/, bool /*second*/) {}

void CClientCore::SetAutoLogin(bool /*on*/) {}

void CClientCore::SetAutostart(bool /*on*/) {}

void CClientCore::PrepareSignIn() {}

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
