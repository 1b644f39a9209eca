#include "app/controller/CClientCore.h"
#include "net/CServers.h"

// The channel connections, the shared objects' events and the dispatch account. What later steps of the controller
// build answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::GetOwnLocationText(std::string& /*text*/) {}

void CClientCore::FindLocations(int /*kind*/, std::vector<CNetworkLocation>& /*locations*/) {}

void CClientCore::ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& /*channel*/, bool /*connect*/,
                                 const std::string& /*passwordHash*/) {}

void CClientCore::OnStorageMaintenanceProgress(bool /*running*/, int /*ignored*/, const std::string& /*key*/) {}

void CClientCore::PlayAuxSound(const std::shared_ptr<std::vector<std::uint8_t>>& /*buffer*/) {}

void CClientCore::ReloadServerConfig() {
    m_settingsGroup.servers = std::make_shared<CServers>(&m_logger, m_serverConfigText);
    InitSettingsAndLanguage();
}

void CClientCore::OnMicError(bool /*cancelled*/) {}

void CClientCore::SetGatewayStatusText(int /*value*/) {}

std::shared_ptr<BUDDY_::CItem> CClientCore::GetDispatchAccount() {
    return {};
}

int CClientCore::SetDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& /*item*/, int /*flags*/) {
    return 0;
}

void CClientCore::EmptyHookA() {}

void CClientCore::EmptyHookB() {}

}  // namespace controller
