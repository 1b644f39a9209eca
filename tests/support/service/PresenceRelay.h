#pragma once

#include <memory>

#include "tests/support/service/LocalSupernode.h"
#include "tests/support/service/ServiceConfig.h"

namespace test {

// Presence between the signed-in users of the local service, passed on as the network passes it: the "status_update"
// a user sends goes on, with the user's "username" and the address the user's datagrams come from ("location") added,
// to every account whose contact list holds the user and that announced a status of its own, written as the dispatch
// account sends it. A user's first status since each sign-in (a restarted client signs in anew) brings that user the
// last status of each such contact; "offline" ends a user's presence. A kick of the user's other sign-ins
// ("redirect_to") is no presence.
class PresenceRelay {
public:
    // Registers on the supernode's host; `supernode` and `config` must outlive the host's thread.
    PresenceRelay(LocalSupernode& supernode, const ServiceConfig& config);

private:
    class Statuses;

    std::shared_ptr<Statuses> m_statuses;
};

}  // namespace test
