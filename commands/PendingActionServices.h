#pragma once

#include "contacts/CPendingActionManager.h"

class CClient;

namespace commands {

// The optimistic-edit manager's requests: the supernode's contact commands, the load-server update of the user's
// channels and the session's unsubscription, each for `client`.
CPendingActionManager::Services PendingActionServices(CClient* client);

}  // namespace commands
