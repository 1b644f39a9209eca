#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CDispatcher;
class CPacketWriter;
class CTcpConnectionWin32;
class CUdpConnectionWin32;

// The frame of the commands sent to the supernode the client is signed in to: one request on the request engine
// (30000 ms of reply time beyond the 20000 ms to connect), through the supernode link, or over a TCP connection of
// its own while the current supernode has a TCP address and the link has no pipe. The reply's "status" text becomes
// the code it finishes with; a media key in a successful reply reaches the controller before the completion
// callback, and only when the reply verifies as the dispatch account's. Every failure of the exchange finishes with
// 1. Members give the body; the body never changes.
//
// Made on any thread; stepped, finished and cancelled on the network job runner's thread, where the callback runs.
class CNetworkSubscribeBase2 : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    ~CNetworkSubscribeBase2() override;

    void Step() override;

    // The request's body (UTF-8 JSON).
    const std::string& GetBody() const { return m_body; }

protected:
    // `callback` may be null.
    CNetworkSubscribeBase2(CClient* client, std::string body, std::unique_ptr<IConsequence> callback);
    // The same under the engine's log name `logName`, logging a refused request with `refusalLine` (the status text
    // as its %s).
    CNetworkSubscribeBase2(CClient* client, std::wstring logName, const wchar_t* refusalLine, std::string body,
                           std::unique_ptr<IConsequence> callback);

    // The successful reply, read before the job finishes.
    virtual void OnSuccess(const Json::Value& reply);
    // Completes the envelope for `connection`: 0 sends it, any other code finishes the request with that code and
    // sends nothing.
    virtual int PrepareEnvelope(CPacketWriter& writer, CConnection& connection);

    CClient* const m_client;

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    // Makes the connection to the current supernode's address; false when it has none.
    bool MakeConnection();
    void TakeMediaKey(const std::string& key, const CProtocolParser& parser);

    const std::shared_ptr<CDispatcher> m_dispatcher;
    const wchar_t* const m_refusalLine;
    const std::string m_body;
    CNetworkLocation m_supernode;
    std::shared_ptr<CTcpConnectionWin32> m_tcp;
    std::shared_ptr<CUdpConnectionWin32> m_udp;
};
