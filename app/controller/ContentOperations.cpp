#include "app/controller/CClientCore.h"

// Texts, alerts, locations, pictures and the content the client announces. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::EmptyHookH() {}

void CClientCore::EmptyHookL(int /*value*/) {}

void CClientCore::EmptyHookM(int /*first*/, int /*second*/) {}

std::shared_ptr<COutgoingSharedImage> CClientCore::SendImage(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& /*recipients*/, const std::wstring& path) {
    Log(&m_logger, 2, L"Sharing images is not available yet: %s is not sent", path);
    return {};
}

// The features this client offers, sent as "sf".
int CClientCore::GetSupportedFeatures() {
    return 5;
}

}  // namespace controller
