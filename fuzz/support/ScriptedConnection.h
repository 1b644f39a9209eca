#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fuzz/support/FuzzInput.h"
#include "net/CConnection.h"

namespace fuzz {

// A connection whose reads hand out a stream in pieces of random sizes and then end with a failure; it never sends
// and never reads nothing while bytes are left, so that a reader never waits on the clock. The readers under test
// use only `Read` and `SetTimeout`; everything else answers as a closed connection does.
class ScriptedConnection : public CConnection {
public:
    ScriptedConnection(std::span<const std::uint8_t> stream, std::uint8_t splitSeed, ConnectionResult end)
        : m_stream(stream), m_splits(splitSeed), m_end(end) {}

    ConnectionResult Read(SharedBytes& buffer, std::size_t& size, bool wait) override;

    ConnectionResult Connect(const CNetworkLocation*) override { return ConnectionResult::NetworkError; }
    void Close() override {}
    ConnectionResult Reconnect(const CNetworkLocation*, std::size_t) override { return ConnectionResult::NetworkError; }
    void GetAddress(CNetworkLocation&) override {}
    bool IsConnected() override { return true; }
    bool IsReadOk() override { return true; }
    bool IsSendFinished() override { return true; }
    bool IsReadFailed() override { return false; }
    bool IsSendFailed() override { return false; }
    ConnectionResult Send(const SharedBytes&, std::size_t, std::size_t, bool, bool) override {
        return ConnectionResult::NetworkError;
    }
    ConnectionResult SendShared(const SharedBytes&, std::size_t, bool, bool) override {
        return ConnectionResult::NetworkError;
    }
    std::string GetName() override { return {}; }
    void SetName(const std::string&) override {}
    std::string NewRequestId() override { return {}; }
    void SetTimeout(plat::DWORD) override {}
    bool HasPendingData() override { return !m_stream.empty(); }
    void Abort() override {}
    plat::SOCKET GetSocket() override { return plat::INVALID_SOCKET; }
    plat::SOCKET GetReadSocket() override { return plat::INVALID_SOCKET; }
    CTlsSession* GetTlsSession() override { return nullptr; }
    bool HasSocket() override { return false; }
    bool IsTcp() override { return true; }
    bool CheckReadReady() override { return true; }
    void SetTls(bool) override {}
    bool IsTls() override { return false; }

private:
    std::span<const std::uint8_t> m_stream;
    RandomSplits m_splits;
    ConnectionResult m_end;
};

}  // namespace fuzz
