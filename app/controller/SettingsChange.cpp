#include "app/controller/CClientCore.h"
#include "audio/GatewayCable.h"
#include "contacts/CBuddyList.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "history/CHistoryManager.h"
#include "session/CNetworkUpdateSettings.h"

// What a change of the settings does to the controller's own parts.
namespace controller {

namespace {

constexpr int kForcedConnectionRank = 100;

}  // namespace

bool CClientCore::IsGatewayModeOrListed() {
    return IsGatewayMode() || (m_contacts.buddyList && m_contacts.buddyList->IsGateway());
}

// The interfaces go before the cable is looked for, so that none holds its serial port meanwhile; the voice-keyed one
// makes its wake-up tone from the settings' transmit record as it is made again.
void CClientCore::ApplyRadioGatewaySettings() {
    ReleaseRadioInterfaces();
    const auto& settings = m_settingsGroup.settings;
    const std::wstring port = ReadFtdiEepromStrings(&m_logger, settings->GetGatewayCableManufacturers());
    SetGatewayDevicePresent(!port.empty());
    if (IsGatewayDevicePresent() && settings->SetOrvanGatewayDefaults(port)) {
        settings->Save(L"");
    }
    ReconfigureRadioInterfaces();
}

void CClientCore::ApplyVoiceSettings() {
    m_session.connectionRankOverride = m_settingsGroup.settings->GetForceHQVR() ? kForcedConnectionRank : 0;
    m_voice.gate->SetCondition4(IsVoiceActivationWanted());
}

void CClientCore::ApplyConnectionSettings() {
    if (m_clientNode) {
        m_clientNode->UpdateKeepAliveConfig();
    }
    if (m_session.state == SessionState::SignedIn) {
        PostNetworkJob(std::make_shared<CNetworkUpdateSettings>(this));
    }
}

void CClientCore::ApplyHistorySettings() {
    if (const auto history = GetHistoryManager()) {
        history->ApplySettings();
    }
}

}  // namespace controller
