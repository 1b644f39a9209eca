#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/SharedBytes.h"
#include "net/ConnectionResult.h"

class CClient;
class CConnection;

// One buffer of a send on the pipe.
struct PipeBytes {
    SharedBytes bytes;
    std::size_t length = 0;
};

// What one read of the pipe found.
struct PipeRead {
    enum class Kind { Nothing, Data, Closed, Failed };
    Kind kind = Kind::Nothing;
    std::size_t count = 0;
    // The socket error of a failed read.
    int error = 0;
};

// The supernode link's TCP (or TLS) connection to its supernode, with the bytes read from it before the link took
// it over. Callers' threads set and drop it and send on it; the receiving thread reads it. Every send of the link
// goes through `Send`, one after the other, so that the bytes of two messages never mix on the stream.
class CSupernodePipe {
public:
    explicit CSupernodePipe(CClient* client) : m_client(client) {}

    // Takes `connection` (none drops the pipe) with `initial` bytes to read first (may be null).
    void Set(std::shared_ptr<CConnection> connection, SharedBytes initial);
    void Drop();
    // Drops `connection` unless another one has taken its place meanwhile.
    void DropIf(const std::shared_ptr<CConnection>& connection);
    // The pipe, when one is held and its socket is open.
    std::shared_ptr<CConnection> Get() const;
    // The same, also taking the bytes read before the hand-over; `generation` changes whenever the connection is
    // set, so that the reader starts over with a new connection.
    std::shared_ptr<CConnection> TakeForReading(std::vector<SharedBytes>& pending, std::uint64_t& generation);
    // Whether bytes read before the hand-over wait to be taken.
    bool HasPending() const;
    // Ends the socket in both directions, so that its next read finds the end. The connection still owns the
    // descriptor and closes it itself, so that it is never closed twice.
    void CloseSocket();

    // Sends the buffers in order, blocking, each whole; stops at the first failure. Nothing when no pipe with a
    // socket is held. With `stop` the lock is taken through a timed guard that gives up when it is raised.
    std::optional<ConnectionResult> Send(std::span<const PipeBytes> parts, const std::atomic<bool>* stop = nullptr);
    // Reads what has arrived, up to the buffer's size, without waiting.
    static PipeRead Read(CConnection& connection, std::span<std::uint8_t> buffer);

private:
    ConnectionResult SendParts(std::span<const PipeBytes> parts, CConnection& connection);

    CClient* m_client;
    // The connection, the pending list and the generation.
    mutable THREAD_MISC::CLock m_lock;
    THREAD_MISC::CLock m_sendLock;
    std::shared_ptr<CConnection> m_connection;
    std::vector<SharedBytes> m_pending;
    std::uint64_t m_generation = 0;
};
