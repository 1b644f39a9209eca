#include "app/controller/CClientCore.h"

// The contact list's empty hook. What later steps of the controller build
// answers here without effect: nothing, false, zero or empty.
namespace controller {

void CClientCore::EmptyHookI() {}

}  // namespace controller
