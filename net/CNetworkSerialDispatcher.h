#pragma once

#include "net/CNetworkDispatcher.h"

// The second runner, which carries the sign-in jobs, so that clearing it for a new sign-in leaves other work alone.
class CNetworkSerialDispatcher : public CNetworkDispatcher {};
