#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "net/CLSIterator.h"

class CClient;
class CConnection;
class CNetworkLocation;

namespace Crypt {
class CRsa;
}

// Asks the login servers for a public key with "get_public_key": with an address, the key of the login server
// there; with a user name, the key the network holds for that user; with neither, the key of the server asked. It
// asks the load servers in turn until one gives a readable reply, or one open connection. It only fetches: what a
// key may be used for is its caller's decision. Blocks its caller for up to 20 s of reading per server plus the
// connect; used by one thread.
class CPublicKeyQuery {
public:
    explicit CPublicKeyQuery(CClient* client);

    // Each gives the key, empty when none was obtained.
    std::shared_ptr<Crypt::CRsa> GetByAddress(const CNetworkLocation& location, const std::string& network);
    std::shared_ptr<Crypt::CRsa> GetByUserName(const std::string& userName, const std::string& network);
    // The bare command on an open connection of the client's network, which stays open.
    std::shared_ptr<Crypt::CRsa> GetKeyOverConnection(CConnection& connection);

    // The body: "ip" when `location` is given with an address and a port, else "username" when the name is not
    // empty, else the bare command.
    static std::string BuildRequest(const CNetworkLocation* location, const std::string& userName);

private:
    // Sends `body` in an envelope of `network` and reads the reply's JSON object into `reply`.
    bool SendAndRead(const std::string& body, const std::string& network, CConnection& connection, bool keepAlive,
                     Json::Value& reply);
    // One login server: `failed` stays set unless it gave a readable reply.
    std::shared_ptr<Crypt::CRsa> Exchange(const std::string& body, const std::string& network,
                                          const CNetworkLocation& server, bool& failed);
    std::shared_ptr<Crypt::CRsa> Query(const std::string& body, const std::string& network);

    CClient* const m_client;
    // Set while no server of the running query has given a readable reply.
    bool m_unanswered = false;
    CLSIterator m_cursor;
};
