#pragma once

#include <memory>
#include <string>

#include "net/CAsyncNetworkMessage.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"
#include "session/LogonInitReply.h"

class CTcpConnectionWin32;

// One racing "logon_init" attempt at one login server, on the request engine: connects (over TLS when the server
// configuration names a realm and the user has not disabled TLS; a failed handshake ends the attempt, never a plain
// retry), sends the request and reads the reply into a LogonInitReply. On a plain connection the request is
// enciphered for the installation's login-server key and carries a fresh key pair's public half, which opens the
// reply. Finishes with 0 for a cookie, the code of a refusal, 39 when the server asks for TLS that the client could
// have used, 8 when the exchange failed, 26 and 27 for the proxy. Stepped on the network runner's thread.
class CNetworkSigninHiveItem : public CNetworkJobWithCB, private CAsyncNetworkMessage {
public:
    // An `authenticated` attempt names the user and the network in its envelope.
    CNetworkSigninHiveItem(CClient* client, const CNetworkLocation& location, bool authenticated,
                           std::unique_ptr<IConsequence> completion);
    ~CNetworkSigninHiveItem() override;

    void Step() override;

    // The attempt's connection, for the logon to reuse once the attempt has finished; may be null.
    std::shared_ptr<CTcpConnectionWin32> GetConnection() const { return m_connection; }
    const CNetworkLocation& GetLocation() const { return m_location; }
    // The address as logged, "a.b.c.d:port".
    std::string GetAddressText() const;
    bool UsesTls() const { return m_tls; }
    // The reply once one was read; null before and after a failed exchange.
    const LogonInitReply* GetReply() const { return m_reply.get(); }
    // TLS is not disabled in the settings and the server configuration names a realm.
    static bool IsTlsPossible(CClient* client);

    // The request body; on a plain connection `publicKey` is the fresh key's bare public half, else empty.
    std::string BuildRequest(const std::string& publicKey) const;

private:
    ConnectionResult Connect() override;
    void Send(const std::shared_ptr<CConnection>& connection) override;
    void OnReply(CProtocolParser& parser) override;
    void OnFinished(ConnectionResult kind) override;
    // Logs the end of the reply's processing and finishes.
    void FinishReply(int code);

    CClient* const m_client;
    const CNetworkLocation m_location;
    const bool m_authenticated;
    const bool m_tls;
    std::shared_ptr<CTcpConnectionWin32> m_connection;
    // Plain connections only: the key the request is enciphered for, and the pair that opens the reply.
    std::shared_ptr<Crypt::CRsa> m_loginServerKey;
    std::shared_ptr<Crypt::CRsa> m_keyPair;
    std::unique_ptr<LogonInitReply> m_reply;
};
