#pragma once

#include <memory>
#include <string>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CTcpConnectionWin32;

// Tells the current load server that a web token belongs to the signed-in user: "verify_token" with the token and
// its signature, one request and one reply on the request engine. Finishes with 0 when the server confirmed, the
// code of its error text when it refused, and for a failure of the exchange 8 (no connection), 7 (server error),
// 26 and 27 (proxy) or 1. Stepped on its runner's thread.
class CNetworkVerifyToken : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    CNetworkVerifyToken(CClient* client, std::string token, std::string signature,
                        std::unique_ptr<IConsequence> completion);

    void Step() override;

    // The request body, its members in the order the server reads them.
    std::string BuildRequest() const;

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    CClient* const m_client;
    const std::string m_token;
    const std::string m_signature;
    CNetworkLocation m_server;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
};
