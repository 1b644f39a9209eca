#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CTcpConnectionWin32;

// The frame of the requests to a picture server about one of the user's pictures: one request on the request engine
// (60000 ms of reply time), over a TCP connection of its own (TLS as permitted, connected blocking) to the server
// named, or to the current supernode when none is. The envelope, signed and carrying the picture id as "id", is
// enciphered for the network's dispatch account off TLS; without that account or a key for it the request finishes
// with 7 and sends nothing. An unreadable reply and every failure of the exchange finish with 1.
//
// Made on any thread; stepped, finished and cancelled on the network job runner's thread, where the callback runs.
class PictureServerCommand : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    ~PictureServerCommand() override;

    void Step() override;

    const std::string& GetId() const { return m_id; }
    const std::string& GetServer() const { return m_server; }

protected:
    PictureServerCommand(CClient* client, std::wstring logName, std::string server, std::string id,
                         std::unique_ptr<IConsequence> callback);

    // The envelope's content type, its "cmd" (none when empty) and its body.
    virtual std::string ContentType() const = 0;
    virtual std::string Cmd() const = 0;
    virtual const std::string& Payload() const = 0;
    // The reply object; gives the code the request finishes with.
    virtual int ReadReply(const Json::Value& reply) = 0;

    CClient* const m_client;
    std::string m_id;
    std::string m_server;

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    CNetworkLocation m_location;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
};
