/*
 * Answers realm questions through one process-wide pointer, which is not owned here.
 */
#include "net/ServerRealm.h"

#include <atomic>

namespace {

std::atomic<IServerRealm*> g_realm{nullptr};

}  // namespace

void net::SetServerRealm(IServerRealm* realm) {
    g_realm.store(realm);
}

std::string net::GetServerRealm() {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it.
    IServerRealm* realm = g_realm.load();
    return realm ? realm->GetRealm() : std::string();
}

bool IsBusinessTlsLogin() {
    IServerRealm* realm = g_realm.load();
    return realm && realm->IsBusinessTlsLogin();
}
