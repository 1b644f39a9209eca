#include "app/controller/CClientCore.h"
#include "net/CServers.h"

// The channel connections, the shared objects' events and the dispatch account. What later steps of the controller
// build answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::FindLocations(int /*kind*/, std::vector<CNetworkLocation>& /*locations*/) {}

void CClientCore::ReloadServerConfig() {
    m_settingsGroup.servers = std::make_shared<CServers>(&m_logger, m_serverConfigText);
    InitSettingsAndLanguage();
}

void CClientCore::EmptyHookA() {}

void CClientCore::EmptyHookB() {}

}  // namespace controller
