/*
 * Stands in for a live connection so that a test can hand it to code that replies or reroutes,
 * then read from its public fields what that code did. The reconnect and send methods write those
 * fields and report success, while the status queries answer like an open, idle connection that
 * has no socket. Nothing locks the fields, so calls and reads from different threads must not
 * overlap.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "net/CConnection.h"
#include "net/CNetworkLocation.h"

namespace test {

// A connection that only remembers the targets it was pointed at and counts what was sent on it; everything else
// does nothing.
class RecordingConnection final : public CConnection {
public:
    // One entry per Reconnect call, its targets in the order given; a call with a count of 0 still
    // adds an empty entry.
    std::vector<std::vector<CNetworkLocation>> reconnects;
    // Shared by Send and SendShared, so it does not tell which of the two was used.
    std::size_t sends = 0;

    // Copies the targets, so the caller's array need only live through the call.
    ConnectionResult Reconnect(const CNetworkLocation* locations, std::size_t count) override {
        reconnects.emplace_back(locations, locations + count);
        return ConnectionResult::Success;
    }
    ConnectionResult Connect(const CNetworkLocation*) override { return ConnectionResult::Success; }
    void Close() override {}
    void GetAddress(CNetworkLocation&) override {}
    bool IsConnected() override { return true; }
    bool IsReadOk() override { return true; }
    bool IsSendFinished() override { return true; }
    bool IsReadFailed() override { return false; }
    bool IsSendFailed() override { return false; }
    ConnectionResult Send(const SharedBytes&, std::size_t, std::size_t, bool, bool) override {
        ++sends;
        return ConnectionResult::Success;
    }
    ConnectionResult SendShared(const SharedBytes&, std::size_t, bool, bool) override {
        ++sends;
        return ConnectionResult::Success;
    }
    // Reports success with zero bytes and leaves the buffer as it was.
    ConnectionResult Read(SharedBytes&, std::size_t& size, bool) override {
        size = 0;
        return ConnectionResult::Success;
    }
    std::string GetName() override { return {}; }
    void SetName(const std::string&) override {}
    std::string NewRequestId() override { return {}; }
    void SetTimeout(plat::DWORD) override {}
    bool HasPendingData() override { return false; }
    void Abort() override {}
    plat::SOCKET GetSocket() override { return plat::INVALID_SOCKET; }
    plat::SOCKET GetReadSocket() override { return plat::INVALID_SOCKET; }
    CTlsSession* GetTlsSession() override { return nullptr; }
    bool HasSocket() override { return false; }
    bool IsTcp() override { return false; }
    bool CheckReadReady() override { return false; }
    void SetTls(bool) override {}
    bool IsTls() override { return false; }
};

}  // namespace test
