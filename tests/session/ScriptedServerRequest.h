#pragma once

#include <memory>
#include <string>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CTcpConnectionWin32;

namespace test {

// A load-server request for the poster's tests: one command to the address set last, finishing with 8 when the
// server cannot be reached, 7 when it does not answer, else the integer "result" of its reply (1 without one).
// Stepped on its runner's thread.
class ScriptedServerRequest : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    ScriptedServerRequest(CClient* client, std::string command, std::unique_ptr<IConsequence> completion);

    void SetServerAddress(const CNetworkLocation& address) { m_server = address; }
    std::shared_ptr<ScriptedServerRequest> Copy(std::unique_ptr<IConsequence> completion) const;
    const CNetworkLocation& ServerAddress() const { return m_server; }

    void Step() override;

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    CClient* const m_client;
    const std::string m_command;
    CNetworkLocation m_server;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
};

}  // namespace test
