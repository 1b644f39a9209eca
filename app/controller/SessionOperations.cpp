#include "app/controller/CClientCore.h"
#include "foundation/CConditionGate.h"

// The session's texts, sign-in and sign-out, its results and the connection's events. What later steps of the
// controller build answers here without effect: nothing, false, zero or empty.
namespace controller {

std::string CClientCore::GetDeviceId() {
    return {};
}

std::wstring CClientCore::GetErrorText(int /*code*/) {
    return {};
}

std::wstring CClientCore::GetStatusName(int /*status*/) {
    return {};
}

std::wstring CClientCore::GetChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& /*channel*/) {
    return {};
}

std::wstring CClientCore::GetBrandLink(int /*kind*/) {
    return {};
}

std::wstring CClientCore::GetReportLink() {
    return {};
}

std::wstring CClientCore::GetForgotPasswordLink() {
    return {};
}

std::wstring CClientCore::GetAbuseReportLink(bool /*channel*/) {
    return {};
}

std::string CClientCore::GetPushUri() {
    return {};
}

std::string CClientCore::GetPushTalkMessageUri() {
    return {};
}

bool CClientCore::FixedQueryA() {
    return false;
}

void CClientCore::CheckUnknownContact(const std::string& /*userName*/, bool /*first*/, bool /*second*/) {}

void CClientCore::SetAutoLogin(bool /*on*/) {}

void CClientCore::SetAutostart(bool /*on*/) {}

void CClientCore::OnSignInDialogChanged(int /*ignored*/) {}

int CClientCore::GetStatusMessage(int /*code*/, std::wstring& /*text*/) {
    return 0;
}

void CClientCore::SetStatusMessage(int /*code*/, const std::wstring& /*text*/) {}

void CClientCore::PrepareSignIn() {}

void CClientCore::BeginSessionJob() {}

void CClientCore::EndSessionJob() {}

bool CClientCore::IsSessionJobRunning() {
    return false;
}

void CClientCore::OnDisconnected(bool /*reason*/) {
    StopTransmit();
    m_voice.gate->SetCondition1(false);
    m_session.reSignInPending = true;
}

void CClientCore::AddInfoNotification(const std::wstring& /*text*/) {}

void CClientCore::OnUdpDisabled(bool /*sendStatus*/) {}

void CClientCore::OnConnectionQualityChanged() {}

}  // namespace controller
