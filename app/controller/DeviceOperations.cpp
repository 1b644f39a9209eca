#include "app/controller/CClientCore.h"

// Sounds, voice activation and the radio gateway. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::EmptyHookK(int /*value*/) {}

bool CClientCore::DownloadPicture(int /*result*/, const std::shared_ptr<CNetworkJob>& /*request*/) {
    return false;
}

}  // namespace controller
