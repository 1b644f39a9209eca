#pragma once

#include "net/CNetworkLocation.h"

class CClient;

// The argument record of a request meant for a load server: the client it runs for and the load server it goes to,
// which the poster fills in before it makes each request from the record. Copied into every request.
class CNetworkMessageArgs {
public:
    explicit CNetworkMessageArgs(CClient* client) : m_client(client) {}

    CClient* GetClient() const { return m_client; }
    const CNetworkLocation& GetAddress() const { return m_address; }
    void SetAddress(const CNetworkLocation& address) { m_address = address; }

private:
    CClient* m_client;
    CNetworkLocation m_address;
};
