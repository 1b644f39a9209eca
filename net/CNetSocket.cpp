/*
 * Opens a TCP or UDP socket and takes it through a non-blocking connect and an optional TLS
 * handshake, one short step per call. AsyncConnectStep drives the state: StartConnect begins,
 * CheckConnect polls an event, and AfterConnect either ends the sequence or passes on to StartTls
 * and TlsStep. The handshake methods can also be called directly on an open socket. VerifyPeer
 * belongs after the handshake, which does not itself compare the certificate's name.
 */
#include "net/CNetSocket.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CTlsContext.h"
#include "net/CTlsSession.h"
#include "net/OpenSslErrors.h"
#include "net/OpenSslInit.h"
#include "net/TlsHandshake.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr int kDatagramBufferSize = 65536;
constexpr plat::DWORD kTlsStepWaitMs = 20;
constexpr std::size_t kMaxLoggedNameLength = 63;

}  // namespace

CNetSocket::CNetSocket(CClient* client) : m_client(client) {}

// Close leaves the connect event alone, so it is released separately. By then the socket is
// closed, and CloseConnectEvent only has to close the handle.
CNetSocket::~CNetSocket() {
    Close();
    CloseConnectEvent();
}

plat::SOCKET CNetSocket::Create(bool stream) {
    // An open socket is returned as it is, even if `stream` asks for the other kind.
    if (IsOpen()) {
        return m_socket;
    }
    m_stream = stream;
    m_socket = plat::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP);
    if (!IsOpen()) {
        return m_socket;
    }
    m_created = GetTickCount64Ms();
    // A datagram socket does not reuse addresses: on this system that would let it share a port another socket
    // holds, splitting the arrivals between them, where the caller expects the bind to fail and moves on.
    if (!stream) {
        plat::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &kDatagramBufferSize, sizeof kDatagramBufferSize);
        plat::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &kDatagramBufferSize, sizeof kDatagramBufferSize);
    }
    return m_socket;
}

void CNetSocket::Close() {
    // The session works on this socket, so it goes first, and it is freed even when the socket is
    // already closed.
    FreeTls();
    if (!IsOpen()) {
        return;
    }
    plat::shutdown(m_socket, plat::SD_BOTH);
    plat::closesocket(m_socket);
    m_socket = plat::INVALID_SOCKET;
}

std::string CNetSocket::PeerText() const {
    return FormatAddress(m_peer, 0, false, true);
}

// The final result is reported once; later calls give InProgress, so the caller must act on it
// when it comes. `address` matters in the first call only, whereas `tls` is read again when the
// connect ends.
ConnectionResult CNetSocket::AsyncConnectStep(const sockaddr_in& address, bool tls) {
    switch (m_asyncState) {
        case AsyncState::NotStarted:
            return AfterConnect(StartConnect(address), tls);
        case AsyncState::Connecting:
            return AfterConnect(CheckConnect(), tls);
        case AsyncState::TlsHandshake: {
            const ConnectionResult result = TlsStep();
            if (result != ConnectionResult::InProgress) {
                m_asyncState = AsyncState::Finished;
            }
            return result;
        }
        case AsyncState::Finished:
            break;
    }
    return ConnectionResult::InProgress;
}

// A connect that goes on waits in the connecting state; one that ended finishes the step-wise connect, or hands
// over to the TLS handshake.
ConnectionResult CNetSocket::AfterConnect(ConnectionResult result, bool tls) {
    if (result == ConnectionResult::InProgress) {
        m_asyncState = AsyncState::Connecting;
        return result;
    }
    m_asyncState = AsyncState::Finished;
    if (result != ConnectionResult::Success || !tls) {
        return result;
    }
    m_asyncState = AsyncState::TlsHandshake;
    // StartTls already makes the first handshake step, so connect and handshake can both end
    // within one call.
    result = StartTls();
    if (result != ConnectionResult::InProgress) {
        m_asyncState = AsyncState::Finished;
    }
    return result;
}

ConnectionResult CNetSocket::StartConnect(const sockaddr_in& address) {
    m_peer = address;
    m_connectEvent = plat::WSACreateEvent();
    // The event is tied to the socket before connecting so that the outcome cannot be missed. It
    // also makes the socket non-blocking, which is why WSAConnect normally returns at once with
    // WSAEWOULDBLOCK.
    plat::WSAEventSelect(m_socket, m_connectEvent, plat::FD_CONNECT);
    if (plat::WSAConnect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        CloseConnectEvent();
        return ConnectionResult::Success;
    }
    // The error is read before CloseConnectEvent, whose own calls could replace it.
    if (plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
        return ConnectionResult::InProgress;
    }
    CloseConnectEvent();
    return ConnectionResult::NetworkError;
}

ConnectionResult CNetSocket::CheckConnect() {
    // A zero timeout only polls the event, so the caller's thread is not held.
    const plat::DWORD wait = plat::WaitForSingleObject(m_connectEvent, 0);
    if (wait == plat::WAIT_TIMEOUT) {
        return ConnectionResult::InProgress;
    }
    ConnectionResult result = ConnectionResult::NetworkError;
    if (wait == plat::WAIT_OBJECT_0) {
        plat::WSANETWORKEVENTS events;
        plat::WSAEnumNetworkEvents(m_socket, m_connectEvent, &events);
        // The event also fires for a failed connect, so the error code decides. A refused connect
        // gives ConnectionError, while a failed wait keeps NetworkError.
        const bool connected =
            (events.lNetworkEvents & plat::FD_CONNECT) != 0 && events.iErrorCode[plat::FD_CONNECT_BIT] == 0;
        result = connected ? ConnectionResult::Success : ConnectionResult::ConnectionError;
    }
    CloseConnectEvent();
    return result;
}

void CNetSocket::CloseConnectEvent() {
    if (!m_connectEvent) {
        return;
    }
    // The socket is detached from the event before the handle is closed, so it does not go on
    // signalling a dead handle.
    if (IsOpen()) {
        plat::WSAEventSelect(m_socket, nullptr, 0);
    }
    plat::WSACloseEvent(m_connectEvent);
    m_connectEvent = nullptr;
}

ConnectionResult CNetSocket::StartTls() {
    InitOpenSsl();
    FreeTls();
    CTlsContext* context = GetTlsContext(m_client);
    if (!context) {
        LogTagToClient(m_client, kLogTagNetwork, kLogError, L"TLS not initialized");
        return ConnectionResult::TlsError;
    }
    if (!IsOpen()) {
        LogTagToClient(m_client, kLogTagSocket, kLogInfo, L"TLS connect to %s skipped: inv socket",
                       Utf8ToWide(PeerText()));
        return ConnectionResult::NetworkError;
    }
    if (!AttachTls(*context)) {
        return ConnectionResult::TlsError;
    }
    return TlsStep();
}

// Each round tries the handshake and, if OpenSSL wants to read or write, waits up to 20 ms for the
// socket. A quiet socket returns InProgress to the caller; a ready one leads to another try at
// once.
ConnectionResult CNetSocket::TlsStep() {
    if (!m_tls) {
        return ConnectionResult::NetworkError;
    }
    const std::wstring peer = Utf8ToWide(PeerText());
    for (;;) {
        int error = SSL_ERROR_NONE;
        const int result = m_tls->Connect(error);
        if (result == 1) {
            return ConnectionResult::Success;
        }
        // The limit is checked after the attempt, so a handshake that completes late still
        // succeeds. An elapsed time of exactly the limit is still allowed.
        if (GetTickCount64Ms() - m_tlsStart > kTlsHandshakeLimitMs) {
            LogTagToClient(m_client, kLogTagSocket, kLogError, L"ssl connect to %s has failed to complete in time",
                           peer);
            return ConnectionResult::ConnectionTimedOut;
        }
        if (!net::IsSslWait(error)) {
            LogTagToClient(m_client, kLogTagSocket, kLogError,
                           L"ssl connect to %s: unexpected errcode %d(%d) err[%d] GLE0x%X", peer, error, result,
                           ERR_peek_error(), plat::WSAGetLastError());
            return ConnectionResult::ServerError;
        }
        const int ready = plat::WaitForSocket(m_socket, net::SslWaitFor(error), kTlsStepWaitMs);
        if (ready == 0) {
            return ConnectionResult::InProgress;
        }
        if (ready != 1) {
            LogTagToClient(m_client, kLogTagSocket, kLogError, L"ssl connect to %s: select failure GLE0x%X", peer,
                           plat::WSAGetLastError());
            return ConnectionResult::ServerError;
        }
    }
}

bool CNetSocket::VerifyPeer(const std::string& expectedName) {
    if (!m_tls) {
        return false;
    }
    // OpenSSL also reports X509_V_OK when the peer sent no certificate, so this check is not
    // enough without the name checks below.
    if (const long verified = m_tls->VerifyResult(); verified != X509_V_OK) {
        LogTagToClient(m_client, kLogTagNetwork, kLogError, L"TLS ceritificate verification failed with error %d(%s)",
                       verified, Utf8ToWide(X509ErrorName(verified)));
        return false;
    }
    std::optional<std::string> commonName;
    if (!m_tls->PeerCommonName(commonName)) {
        LogTagToClient(m_client, kLogTagNetwork, kLogError, L"Invalid peer certificate");
        return false;
    }
    if (!commonName) {
        LogTagToClient(m_client, kLogTagNetwork, kLogError, L"TLS certificate does not specify common name");
        return false;
    }
    // The whole name is compared, so that a longer name that merely begins with the realm is refused; an empty
    // realm accepts nobody.
    if (!expectedName.empty() && *commonName == expectedName) {
        return true;
    }
    // The peer chooses its name, so the log shows at most 63 bytes of it; the comparison above
    // used the full length.
    LogTagToClient(m_client, kLogTagNetwork, kLogError,
                   L"TLS certificate common name is not acceptable: %s. expecting %s",
                   Utf8ToWide(commonName->substr(0, kMaxLoggedNameLength)), Utf8ToWide(expectedName));
    return false;
}

void CNetSocket::FreeTls() {
    m_tls.reset();
}

CTlsSession* CNetSocket::AttachTls(const CTlsContext& context) {
    m_tls = CTlsSession::Create(context, m_socket);
    // TlsStep measures its time limit from here, so a new session starts with the full time.
    m_tlsStart = GetTickCount64Ms();
    // Errors left in this thread's OpenSSL queue by earlier work could make the first handshake
    // step look like a failure.
    ERR_clear_error();
    return m_tls.get();
}
