/*
 * Carries nothing but the identity text of another connection, copied at construction, so the
 * source itself is not needed afterwards. Connecting, sending and reading report success without
 * doing anything, while the state queries answer false. Code that holds one can therefore ask for
 * the name as on a real connection, but must not expect bytes to move.
 */
#include "net/CConnectionAttributes.h"

CConnectionAttributes::CConnectionAttributes(CConnection& source) : m_name(source.GetName()) {}

// Success does not mean connected here: IsConnected stays false afterwards.
ConnectionResult CConnectionAttributes::Connect(const CNetworkLocation*) {
    return ConnectionResult::Success;
}

void CConnectionAttributes::Close() {}

ConnectionResult CConnectionAttributes::Reconnect(const CNetworkLocation*, std::size_t) {
    return ConnectionResult::Success;
}

void CConnectionAttributes::GetAddress(CNetworkLocation&) {}

bool CConnectionAttributes::IsConnected() {
    return false;
}

bool CConnectionAttributes::IsReadOk() {
    return false;
}

// False even after Send gave Success, so completion must not be awaited on this connection.
bool CConnectionAttributes::IsSendFinished() {
    return false;
}

bool CConnectionAttributes::IsReadFailed() {
    return false;
}

bool CConnectionAttributes::IsSendFailed() {
    return false;
}

// The buffer is only borrowed for the call: nothing keeps it.
ConnectionResult CConnectionAttributes::Send(const SharedBytes&, std::size_t, std::size_t, bool, bool) {
    return ConnectionResult::Success;
}

ConnectionResult CConnectionAttributes::SendShared(const SharedBytes&, std::size_t, bool, bool) {
    return ConnectionResult::Success;
}

ConnectionResult CConnectionAttributes::Read(SharedBytes&, std::size_t& size, bool) {
    // The size of 0 tells the caller that no bytes arrived; the buffer is left as it was.
    size = 0;
    return ConnectionResult::Success;
}

std::string CConnectionAttributes::GetName() {
    return m_name;
}

// Ignored: the name stays the one copied at construction.
void CConnectionAttributes::SetName(const std::string&) {}

std::string CConnectionAttributes::NewRequestId() {
    return {};
}

void CConnectionAttributes::SetTimeout(plat::DWORD) {}

bool CConnectionAttributes::HasPendingData() {
    return false;
}

void CConnectionAttributes::Abort() {}

// "No socket" is the invalid handle: descriptor 0 is a real one here.
plat::SOCKET CConnectionAttributes::GetSocket() {
    return plat::INVALID_SOCKET;
}

plat::SOCKET CConnectionAttributes::GetReadSocket() {
    return plat::INVALID_SOCKET;
}

CTlsSession* CConnectionAttributes::GetTlsSession() {
    return nullptr;
}

bool CConnectionAttributes::HasSocket() {
    return false;
}

bool CConnectionAttributes::IsTcp() {
    return false;
}

bool CConnectionAttributes::CheckReadReady() {
    return false;
}

void CConnectionAttributes::SetTls(bool) {}

bool CConnectionAttributes::IsTls() {
    return false;
}
