#pragma once

#include "net/CNetworkJob.h"

class CClient;

// Compares, in one step, the public key the network holds for the signed-in user with the client's own; a missing
// or different key tells the controller, which makes a new key and signs in again. Posted when a peer could not
// verify one of the client's messages. Stepped on its runner's thread.
class CNetworkCheckMyKey : public CNetworkJob {
public:
    explicit CNetworkCheckMyKey(CClient* client);

    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override { m_done = true; }

private:
    CClient* const m_client;
    bool m_done = false;
};
