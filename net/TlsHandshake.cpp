/*
 * Drives a client TLS handshake over a non-blocking socket so that the caller sees one blocking
 * call. TlsConnect drops the earlier session, attaches a new one from the client's context and
 * passes it to Handshake, which alternates connect steps with waits on the socket until success,
 * an error or the time limit.
 */
#include "net/TlsHandshake.h"

#include <openssl/ssl.h>

#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetSocket.h"
#include "net/CTlsContext.h"
#include "net/CTlsSession.h"
#include "net/OpenSslErrors.h"

namespace {

constexpr plat::DWORD kSelectWaitMs = 10000;
constexpr int kFirstTimedAttempt = 4;

bool Handshake(CNetSocket& socket, CTlsSession& session, const std::wstring& peer) {
    CClient* client = socket.Client();
    for (int attempt = 1;; ++attempt) {
        int error = SSL_ERROR_NONE;
        const int result = session.Connect(error);
        if (result == 1) {
            return true;
        }
        // Tested only after a step that did not finish, so a handshake that completes late still
        // succeeds. The three earlier attempts can each be followed by a wait of up to 10 s, about
        // the whole 30 s limit.
        if (attempt >= kFirstTimedAttempt && GetTickCount64Ms() - socket.TlsStartTime() > kTlsHandshakeLimitMs) {
            LogTagToClient(client, kLogTagSocket, kLogError, L"ssl connect to %s has failed to complete in time", peer);
            return false;
        }
        if (!net::IsSslWait(error)) {
            LogTagToClient(client, kLogTagSocket, kLogError, L"ssl connect to %s: unexpected errcode %d(%d) GLE0x%X",
                           peer, error, result, plat::WSAGetLastError());
            return false;
        }
        const int ready = plat::WaitForSocket(socket.Handle(), net::SslWaitFor(error), kSelectWaitMs);
        // Any result but 1 ends the handshake, however much of the overall limit remains.
        if (ready != 1) {
            LogTagToClient(client, kLogTagSocket, kLogError, L"ssl connect to %s: select failure(%d) GLE0x%X", peer,
                           ready, plat::WSAGetLastError());
            return false;
        }
    }
}

}  // namespace

bool net::IsSslWait(int sslError) {
    return sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE;
}

// Every value other than SSL_ERROR_WANT_READ maps to Write, so callers need IsSslWait to be true
// first, as Handshake ensures.
plat::SocketWait net::SslWaitFor(int sslError) {
    return sslError == SSL_ERROR_WANT_READ ? plat::SocketWait::Read : plat::SocketWait::Write;
}

bool TlsConnect(CNetSocket& socket) {
    // Done before the open check, so a closed socket also loses its old session.
    socket.FreeTls();
    if (!socket.IsOpen()) {
        return false;
    }
    CClient* client = socket.Client();
    CTlsContext* context = GetTlsContext(client);
    if (!context) {
        LogTagToClient(client, kLogTagNetwork, kLogError, L"TLS not initialized");
        return false;
    }
    const std::wstring peer = Utf8ToWide(socket.PeerText());
    CTlsSession* session = socket.AttachTls(*context);
    if (session && Handshake(socket, *session, peer)) {
        return true;
    }
    // Reached both when no session could be attached and when the handshake failed.
    LogTagToClient(client, kLogTagSocket, kLogError, L"ssl err log %s", Utf8ToWide(CollectOpenSslErrors()));
    LogTagToClient(client, kLogTagSocket, kLogError, L"ssl connect to %s has FAILED", peer);
    return false;
}
