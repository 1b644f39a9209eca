#pragma once

#include <deque>
#include <memory>
#include <string>

#include "commands/Services.h"
#include "foundation/SharedBytes.h"
#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CTcpConnectionWin32;

// Downloads a shared picture, or its thumbnail, from the picture server an "image" message named: that address
// first, then the same host on the service's other picture ports, one connect attempt per engine step. Only hosts
// the client knows as the service's are asked (`commands::PictureHosts`); any other finishes the request with 1 and
// a log line, unconnected. Finishes with 0 once the picture's bytes are held (for the creator to read), 2 when the
// reply cannot be deciphered or inflated, 7 for a JSON reply that is no object, 22 for an error the server reported,
// 1 for every other failure: no address could be connected, the request failed, another content type than the one
// expected (compared exactly), an empty picture. A full picture the server does not find is asked for once more,
// from the next address. A thumbnail has 20000 ms and a reply of at most 131072 bytes, a full picture 100000 ms and
// 4194304 bytes; a longer reply fails the request.
//
// Made on any thread; stepped, finished and cancelled on the network job runner's thread, where the callback runs.
class CNetworkReadPicture : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    // `server` is "host:port"; `callback` may be null.
    CNetworkReadPicture(CClient* client, const std::string& server, std::string id, std::string contentType,
                        bool thumbnail, commands::Services services, std::unique_ptr<IConsequence> callback);
    ~CNetworkReadPicture() override;

    void Step() override;

    const std::string& GetBody() const { return m_body; }
    // The picture, once the request finished with 0.
    const SharedBytes& GetData() const { return m_data; }
    std::size_t GetDataSize() const { return m_data ? m_data->size() : 0; }
    bool IsThumbnail() const { return m_thumbnail; }

    // The addresses tried: `server`, then its host on each picture port other than its own.
    static std::deque<std::string> AddressList(const std::string& server);

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    bool IsServiceHost() const;
    void OnError(const std::string& error);
    void Restart();

    CClient* const m_client;
    const commands::Services m_services;
    const std::string m_server;
    std::deque<std::string> m_addresses;
    std::string m_address;
    const std::string m_id;
    const std::string m_contentType;
    const bool m_thumbnail;
    const std::string m_body;
    bool m_checked = false;
    bool m_restarted = false;
    CNetworkLocation m_location;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
    SharedBytes m_data;
};
