#pragma once

#include <optional>

#include "net/CConnection.h"
#include "net/CNetSocket.h"
#include "net/CNetworkLocation.h"
#include "net/ProxySettings.h"

class CClient;

// A TCP connection to one server, optionally over TLS: blocking or step-wise connect (10 s to connect, 30 s for
// the handshake, the peer's certificate checked against the realm), blocking and non-blocking sends, reads that
// wait up to 15 s. It reaches the server directly or through the proxy of the settings (SOCKS5, HTTP CONNECT, or
// HTTP tunnelling with one POST request per send when the proxy refuses CONNECT); TLS then runs end to end with
// the server through the proxy, with the same checks. Used by one thread at a time; the TLS session serialises the
// supernode link's threads.
class CTcpConnectionWin32 : public CConnection {
public:
    // `tls` comes from CClient::IsTlsAllowed at the creator.
    CTcpConnectionWin32(CClient* client, bool tls);
    ~CTcpConnectionWin32() override;
    CTcpConnectionWin32(const CTcpConnectionWin32&) = delete;
    CTcpConnectionWin32& operator=(const CTcpConnectionWin32&) = delete;

    ConnectionResult Connect(const CNetworkLocation* location) override;
    // One step of a non-blocking connect; called again by the request job until it gives other than InProgress.
    // A connection connects step-wise once in its life.
    ConnectionResult ConnectAsync(const CNetworkLocation* location);
    void Close() override;
    ConnectionResult Reconnect(const CNetworkLocation* locations, std::size_t count) override;
    void GetAddress(CNetworkLocation& location) override;
    bool IsConnected() override;
    bool IsReadOk() override;
    bool IsSendFinished() override;
    bool IsReadFailed() override;
    bool IsSendFailed() override;
    ConnectionResult Send(const SharedBytes& buffer, std::size_t offset, std::size_t length, bool expectReply,
                          bool blocking) override;
    ConnectionResult SendShared(const SharedBytes& buffer, std::size_t length, bool expectReply,
                                bool blocking) override;
    ConnectionResult Read(SharedBytes& buffer, std::size_t& size, bool wait) override;
    std::string GetName() override;
    void SetName(const std::string& name) override;
    std::string NewRequestId() override;
    void SetTimeout(plat::DWORD milliseconds) override;
    bool HasPendingData() override;
    void Abort() override;
    plat::SOCKET GetSocket() override;
    plat::SOCKET GetReadSocket() override;
    CTlsSession* GetTlsSession() override;
    bool HasSocket() override;
    bool IsTcp() override;
    bool CheckReadReady() override;
    void SetTls(bool tls) override;
    bool IsTls() override;

    // Connect, and when that fails, once more through the browser's proxy unless a proxy of the settings is in
    // charge; a proxy taken over that way stays in use (the settings' override) until the settings clear it.
    ConnectionResult ReadSystemProxySettings(const CNetworkLocation* location);
    // Whether sends go out as HTTP POST requests through the proxy; set by a proxy that refused CONNECT.
    bool IsTunnelled() const { return m_tunnel; }

    // For the proxy conversation (CProxyHandshake), on the connecting thread.
    // Connects the open main socket to the proxy of the settings read at the connect, trying twice: Success, or
    // ProxyUnavailable (the socket is closed when the connect failed).
    ConnectionResult ConnectToProxy();
    // Closes the main socket and connects a new one to the proxy: NetworkError when no socket can be made, else as
    // ConnectToProxy.
    ConnectionResult ReopenToProxy();
    // Reads what the proxy sends, waiting up to 15 s for the first bytes, until `expected` bytes came (when
    // positive) or nothing more came for 1.5 s; `count` is 0 when nothing came.
    void ReadProxyReply(SharedBytes& bytes, std::size_t& count, long expected);
    // Sets the read and send states back to Success.
    void ResetStates();

private:
    struct PendingSend {
        SharedBytes buffer;
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    ConnectionResult ConnectDirect();
    ConnectionResult ConnectThroughProxy();
    bool ResolveProxy(sockaddr_in& address);
    ConnectionResult ProxyHandshake();
    ConnectionResult SendTunnelled(const std::uint8_t* bytes, std::size_t length);
    bool ReadAvailable(std::vector<std::uint8_t>& received);
    ConnectionResult NegotiateTls();
    bool ResolveServer();
    bool VerifyServer();
    ConnectionResult RefuseTls();
    void SetBlocking(bool blocking);
    ConnectionResult SendBlocking(const std::uint8_t* bytes, std::size_t length);
    ConnectionResult AsyncSend(SharedBytes buffer, std::size_t offset, std::size_t length);
    std::optional<std::size_t> WriteSome(const std::uint8_t* bytes, std::size_t length);
    ConnectionResult Receive(std::uint8_t* bytes, std::size_t& size);
    std::wstring ServerText() const;

    CClient* m_client;
    CNetSocket m_socket;
    CNetworkLocation m_server;
    // The proxy settings of the last connect, and the proxy's address during a step-wise connect through it.
    ProxySettings m_proxy;
    sockaddr_in m_proxyAddress{};
    ConnectionResult m_readState = ConnectionResult::Success;
    ConnectionResult m_sendState = ConnectionResult::Success;
    bool m_tls;
    // The connection is in non-blocking mode: a non-blocking send is under way.
    bool m_nonBlocking = false;
    PendingSend m_pending;
    bool m_tunnel = false;
};
