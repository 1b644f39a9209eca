#pragma once

#include <string>

#include "net/CNetworkLocation.h"
#include "net/ConnectionResult.h"
#include "net/ProxyRequests.h"
#include "net/ProxySettings.h"

class CClient;
class CTcpConnectionWin32;

// One conversation with a proxy on a connection whose main socket is connected to it, run with the connection's
// blocking sends and reads on the connecting thread: the SOCKS5 greeting (with user name and password when the
// settings ask for authentication) and CONNECT, or the HTTP CONNECT with one authenticated retry after a 407 and
// the fall-back to HTTP tunnelling when the proxy refuses CONNECT. The password never reaches the log.
class CProxyHandshake {
public:
    // `allowTunnel` is false for a TLS connection, whose handshake a POST tunnel cannot carry.
    CProxyHandshake(CTcpConnectionWin32& connection, CClient* client, const ProxySettings& proxy,
                    const CNetworkLocation& server, bool allowTunnel);

    // Success, ProxyUnavailable for a proxy that does not answer as a SOCKS5 proxy, ProxyAuthError when it chose no
    // method offered or refused the credentials.
    ConnectionResult Socks5Handshake();
    // Success, or ConnectionError when the proxy did not connect to the server.
    ConnectionResult Socks5Connect();
    // Success (also when the connection is to tunnel from now on: IsTunnelled), ProxyUnavailable, ProxyAuthError,
    // or NetworkError and ConnectionError when the proxy could not be reached again.
    ConnectionResult HttpProxyConnect();
    bool IsTunnelled() const { return m_tunnelled; }

private:
    // Sends the request and gives what came back: empty when the send failed or nothing came.
    std::string Exchange(const ProxyBytes& request);
    bool SendBytes(const void* bytes, std::size_t length);
    ConnectionResult Receive(std::string& reply);
    void DrainAuthenticationRequest(const std::string& reply);
    ConnectionResult ConnectAuthenticated(const std::string& target, std::string& reply);
    ConnectionResult ResendOnNewSocket(const std::string& request);
    ConnectionResult Evaluate(const std::string& reply, ConnectionResult failure);
    ConnectionResult FallBackToTunnel(ConnectionResult failure);

    CTcpConnectionWin32& m_connection;
    CClient* m_client;
    const ProxySettings& m_proxy;
    const CNetworkLocation& m_server;
    bool m_allowTunnel;
    bool m_tunnelled = false;
};
