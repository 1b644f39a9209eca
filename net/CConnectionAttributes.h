#pragma once

#include "net/CConnection.h"

// A connection that only remembers the identity of another one: the reply connection of commands that arrive
// bundled, which are answered by the bundle rather than one by one. It sends nothing and reads nothing.
class CConnectionAttributes final : public CConnection {
public:
    // Keeps a copy of `source`'s identity text.
    explicit CConnectionAttributes(CConnection& source);

    ConnectionResult Connect(const CNetworkLocation* location) override;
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

private:
    std::string m_name;
};
