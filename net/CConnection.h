#pragma once

#include <cstddef>
#include <string>

#include "foundation/SharedBytes.h"
#include "net/ConnectionResult.h"
#include "platform/kernel/Types.h"
#include "platform/net/Winsock.h"

class CNetworkLocation;
class CTlsSession;

// One byte pipe to one server of the service: every request job owns one, and the supernode link keeps one as
// its pipe. A connection is used by one thread at a time.
class CConnection {
public:
    virtual ~CConnection() = default;

    // Connects to `location`; null gives UnknownServerError.
    virtual ConnectionResult Connect(const CNetworkLocation* location) = 0;
    virtual void Close() = 0;
    // Moves to the first of `count` locations unless it is the current one.
    virtual ConnectionResult Reconnect(const CNetworkLocation* locations, std::size_t count) = 0;
    virtual void GetAddress(CNetworkLocation& location) = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsReadOk() = 0;
    // Continues a pending non-blocking send; true once everything is sent.
    virtual bool IsSendFinished() = 0;
    virtual bool IsReadFailed() = 0;
    virtual bool IsSendFailed() = 0;
    // Sends `length` bytes of `buffer` from `offset`, waiting for them to go out when `blocking`.
    virtual ConnectionResult Send(const SharedBytes& buffer, std::size_t offset, std::size_t length, bool expectReply,
                                  bool blocking) = 0;
    virtual ConnectionResult SendShared(const SharedBytes& buffer, std::size_t length, bool expectReply,
                                        bool blocking) = 0;
    // Reads what has arrived into `buffer`, whose usable length `size` gives; `size` becomes the count read. The
    // buffer is replaced by a larger one when more has arrived than fits.
    virtual ConnectionResult Read(SharedBytes& buffer, std::size_t& size, bool wait) = 0;
    // The identity under which the service knows this connection's messages (datagram connections).
    virtual std::string GetName() = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string NewRequestId() = 0;
    virtual void SetTimeout(plat::DWORD milliseconds) = 0;
    virtual bool HasPendingData() = 0;
    virtual void Abort() = 0;
    virtual plat::SOCKET GetSocket() = 0;
    virtual plat::SOCKET GetReadSocket() = 0;
    virtual CTlsSession* GetTlsSession() = 0;
    virtual bool HasSocket() = 0;
    virtual bool IsTcp() = 0;
    // Whether a read would find bytes now.
    virtual bool CheckReadReady() = 0;
    virtual void SetTls(bool tls) = 0;
    virtual bool IsTls() = 0;
};
