#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkLSCommand.h"
#include "net/CAsyncNetworkMessage.h"

class CTcpConnectionWin32;

// Asks the load servers for a channel's administrators, sent when the user's role in the channel rises, and stores
// the owner and, while somebody shows it, the channel's administrators record. It runs on the request engine over a
// TCP connection of its own (TLS as permitted) to the load-server list's current address, whatever address its
// poster chose; on a plain connection the body goes enciphered for the login server's key, and without that key the
// request finishes with 7 and sends nothing. The reply's "error" text "no permission" finishes it with 25, any other
// with 1, as does every failure of the exchange; a failed request changes nothing.
//
// Made by its poster; stepped, finished and cancelled on the network job runner's thread.
class CNetworkChannelGetAdmins : public CNetworkLSCommand<CNetworkChannelGetAdmins>, private CAsyncNetworkMessage {
public:
    // `callback` may be null.
    CNetworkChannelGetAdmins(const CNetworkLSCommandArg& args, std::unique_ptr<IConsequence> callback);
    ~CNetworkChannelGetAdmins() override;

    void Step() override;

    const std::string& GetBody() const { return m_body; }

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    const std::string m_body;
    CNetworkLocation m_server;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
};
