#pragma once

#include "net/ConnectionResult.h"

namespace session {

// The result code of a request that failed for `kind`: 26 when the proxy could not be reached, 27 when it refused
// its credentials, `otherwise` for any other kind.
int ProxyFailureCode(ConnectionResult kind, int otherwise);

}  // namespace session
