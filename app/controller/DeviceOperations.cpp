#include "app/controller/CClientCore.h"

// Sounds, voice activation and the radio gateway. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::EmptyHookK(int /*value*/) {}

}  // namespace controller
