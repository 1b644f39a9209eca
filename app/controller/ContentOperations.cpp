#include "app/controller/CClientCore.h"

// Texts, alerts, locations and the content the client announces. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::EmptyHookH() {}

void CClientCore::EmptyHookL(int /*value*/) {}

void CClientCore::EmptyHookM(int /*first*/, int /*second*/) {}

// The features this client offers, sent as "sf".
int CClientCore::GetSupportedFeatures() {
    return 5;
}

}  // namespace controller
