/*
 * Holds the current supernode connection, any bytes already read from it and a generation number,
 * all under m_lock. A reader fetches the three together with TakeForReading and then calls Read
 * without that lock. Senders are serialised by m_sendLock instead, so replacing or dropping the
 * pipe does not wait for a send in progress.
 */
#include "net/CSupernodePipe.h"

#include <optional>

#include "foundation/CTimedLock.h"
#include "foundation/ClientLog.h"
#include "net/CConnection.h"
#include "net/CTlsSession.h"
#include "net/TlsHandshake.h"

void CSupernodePipe::Set(std::shared_ptr<CConnection> connection, SharedBytes initial) {
    // The link polls the socket before it reads, so a read must never wait for a record that is not coming.
    if (connection) {
        if (CTlsSession* tls = connection->GetTlsSession()) {
            tls->StopAutoRetry();
        }
    }
    // Declared before the guard so that it is destroyed after it: if this was the last reference,
    // the old connection is torn down outside the lock.
    std::shared_ptr<CConnection> released;
    THREAD_MISC::CGuard guard(m_lock);
    m_pending.clear();
    if (initial && !initial->empty()) {
        m_pending.push_back(std::move(initial));
    }
    released = std::exchange(m_connection, std::move(connection));
    // Raised even when the same connection is set again, so a reader can tell that what it took is
    // out of date.
    ++m_generation;
}

void CSupernodePipe::Drop() {
    Set(nullptr, nullptr);
}

void CSupernodePipe::DropIf(const std::shared_ptr<CConnection>& connection) {
    std::shared_ptr<CConnection> released;
    THREAD_MISC::CGuard guard(m_lock);
    // A caller that saw an old connection fail must not drop the one that has since replaced it.
    if (m_connection == connection) {
        m_pending.clear();
        released = std::move(m_connection);
        ++m_generation;
    }
}

std::shared_ptr<CConnection> CSupernodePipe::Get() const {
    std::shared_ptr<CConnection> connection;
    {
        THREAD_MISC::CGuard guard(m_lock);
        connection = m_connection;
    }
    return connection && connection->HasSocket() ? connection : nullptr;
}

std::shared_ptr<CConnection> CSupernodePipe::TakeForReading(std::vector<SharedBytes>& pending,
                                                            std::uint64_t& generation) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_connection || !m_connection->HasSocket()) {
        return nullptr;
    }
    generation = m_generation;
    // The bytes are handed out once and arrived before anything still in the socket, so they must
    // be processed first. When null is returned, both outputs are left untouched.
    pending = std::exchange(m_pending, {});
    return m_connection;
}

bool CSupernodePipe::HasPending() const {
    THREAD_MISC::CGuard guard(m_lock);
    return !m_pending.empty();
}

void CSupernodePipe::CloseSocket() {
    if (const auto connection = Get()) {
        // Shuts down without closing the handle, so a thread still using the connection sees its
        // read end and not an invalid socket.
        plat::shutdown(connection->GetSocket(), plat::SD_BOTH);
    }
}

// No value means there is no pipe; NetworkError can also mean that the send lock was not acquired.
// One lock covers all parts, so messages from different threads do not interleave.
std::optional<ConnectionResult> CSupernodePipe::Send(std::span<const PipeBytes> parts, const std::atomic<bool>* stop) {
    const auto connection = Get();
    if (!connection) {
        return std::nullopt;
    }
    if (!stop) {
        THREAD_MISC::CGuard guard(m_sendLock);
        return SendParts(parts, *connection);
    }
    CTimedLock guard(m_sendLock, *stop, L"Send on pipe", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return ConnectionResult::NetworkError;
    }
    return SendParts(parts, *connection);
}

ConnectionResult CSupernodePipe::SendParts(std::span<const PipeBytes> parts, CConnection& connection) {
    ConnectionResult result = ConnectionResult::Success;
    for (const auto& part : parts) {
        result = connection.SendShared(part.bytes, part.length, false, true);
        if (result != ConnectionResult::Success) {
            // Parts already sent stay sent, so a failure can leave the message incomplete on the
            // stream.
            break;
        }
    }
    return result;
}

// `buffer` must not be empty, because a count of 0 is reported as Closed. An empty result means
// nothing to read yet.
PipeRead CSupernodePipe::Read(CConnection& connection, std::span<std::uint8_t> buffer) {
    if (!connection.CheckReadReady()) {
        return {};
    }
    int count = 0;
    if (CTlsSession* tls = connection.GetTlsSession()) {
        int error = 0;
        count = tls->Read(buffer.data(), static_cast<int>(buffer.size()), error);
        // The socket can be ready with only part of a TLS record, which is a wait and not a
        // failure.
        if (count < 0 && net::IsSslWait(error)) {
            return {};
        }
    } else {
        count = plat::recv(connection.GetReadSocket(), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (count == plat::SOCKET_ERROR && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
            return {};
        }
    }
    if (count > 0) {
        return {PipeRead::Kind::Data, static_cast<std::size_t>(count), 0};
    }
    if (count == 0) {
        return {PipeRead::Kind::Closed, 0, 0};
    }
    return {PipeRead::Kind::Failed, 0, plat::WSAGetLastError()};
}
