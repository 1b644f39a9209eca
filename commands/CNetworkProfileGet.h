#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/Services.h"
#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CTcpConnectionWin32;

namespace BUDDY_ {
class CBuddy;
}

// Asks the profiles service for the profiles of contacts and channels ("get_metadata") and writes each profile
// returned into the item requested under that name (matched exactly, else ignoring case); a returned item with a
// picture thumbnail gets it downloaded on the serial job runner, one without loses its cached picture. One request
// on the request engine (log name "NetworkProfileGet", 30000 ms of reply time) over one TCP connection (TLS as
// permitted) to the configuration's profiles address, always deflated; off TLS enciphered for the login server's key,
// and without that key the request finishes with 7 and sends nothing. A failed request fails the profiles service
// over and finishes with 1, as does a reply without a "status" text; another status than "success" finishes with its
// code. The views of the one item asked for, or all views, redraw after a reply.
//
// Made on any thread; stepped, finished and cancelled on the network job runner's thread, where the callback runs.
class CNetworkProfileGet : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    // Items that are not contact-list entries with a profile are left out; `callback` may be null.
    CNetworkProfileGet(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                       commands::Services services, std::unique_ptr<IConsequence> callback);
    ~CNetworkProfileGet() override;

    void Step() override;

    const std::string& GetBody() const { return m_body; }

private:
    using ItemMap = std::map<std::string, std::shared_ptr<BUDDY_::CBuddy>>;

    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;

    int ReadReply(const Json::Value& reply);
    void ApplyAll(const Json::Value& elements, const ItemMap& items, const char* nameMember);
    void Apply(BUDDY_::CBuddy& item, const std::shared_ptr<BUDDY_::CBuddy>& shared, const Json::Value& element);
    void RefreshViews();

    CClient* const m_client;
    const commands::Services m_services;
    ItemMap m_contacts;
    ItemMap m_channels;
    const std::string m_body;
    CNetworkLocation m_location;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
};
