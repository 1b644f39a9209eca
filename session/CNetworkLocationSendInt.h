#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "session/SupernodeJobKind.h"

class CClient;
class CConnection;
class CDispatcher;
class CNetworkLocation;
class CProtocolParser;

// The exchange of a supernode job with one supernode: sends one request, reads the reply, checks that the network's
// dispatch account sent it and takes the session's parameters from it (the negotiated features, the media key, the
// "mps" value, the client's own locations). A TCP connection that served a successful exchange becomes the
// supernode link's pipe, with the bytes that arrived behind the reply. Runs blocking on the network job runner's
// thread: up to 20 s of reading.
class CNetworkLocationSendInt {
public:
    CNetworkLocationSendInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher, SupernodeJobKind kind);

    // Sends `body` to `location`. True when the reply said "success" and passed every check (`success` is then set
    // too); otherwise false with the reason in `error`. `sparePipe` keeps an existing pipe: the exchange then goes
    // by UDP.
    bool Exchange(const CNetworkLocation& location, const std::string& body, bool sparePipe, bool& success,
                  std::string& error);

private:
    std::shared_ptr<CConnection> Connect(const CNetworkLocation& location, bool sparePipe, std::string& error);
    bool Send(CConnection& connection, const CNetworkLocation& location, const std::string& body, std::string& error);
    bool Read(CConnection& connection, const CNetworkLocation& location, CProtocolParser& parser, Json::Value& reply,
              std::string& error);
    // The parameters of a successful reply; false when it gave no own location.
    bool TakeParameters(const Json::Value& reply, bool checked, std::string& error);
    // Hands a TCP connection that served the exchange to the link as its pipe.
    void HandOverPipe(const std::shared_ptr<CConnection>& connection, CProtocolParser& parser);
    std::wstring AddressText(const CNetworkLocation& location) const;
    bool IsFirstSignIn() const { return m_kind == SupernodeJobKind::SignIn; }

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const SupernodeJobKind m_kind;
};
