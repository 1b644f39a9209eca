/*
 * Moves bytes from a connection into an envelope parser until the parser is done or failed, either
 * stepping without waiting or blocking with a time-out. Room is made with EnsureCapacity first,
 * the bytes are copied to the parser's write position, and AccountReplyBytes then counts them.
 * That order is needed because making room may rebuild the buffer. The two blocking readers share
 * ReadInto and differ in their deadline: ReadReplyUntilDone renews it whenever bytes come,
 * ReadAndParse does not.
 */
#include "net/ReplyReading.h"

#include <algorithm>
#include <vector>

#include "foundation/CLogger.h"
#include "foundation/Clocks.h"
#include "net/CConnection.h"
#include "net/CProtocolParser.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr plat::DWORD kIdleSleepMs = 10;
constexpr plat::DWORD kParseIdleSleepMs = 5;
constexpr int kBrokenConnection = 34;
constexpr int kReadFailed = 33;
constexpr int kNotDone = 1;

// One read: the result, with the bytes it took written and accounted in the parser; `grown` false when no room
// could be made for them.
ConnectionResult ReadInto(CProtocolParser& parser, CConnection& connection, std::size_t& size, bool& grown,
                          const std::function<void(bool)>& onFailure) {
    SharedBytes buffer;
    size = 0;
    grown = true;
    const ConnectionResult read = connection.Read(buffer, size, true);
    // Success with no bytes means nothing has come yet; grown stays true, so callers take it for
    // an idle turn and not for lack of room.
    if (read != ConnectionResult::Success || size == 0) {
        return read;
    }
    grown = EnsureCapacity(parser, size);
    if (grown) {
        std::copy_n(buffer->data(), size, parser.GetWriteBuffer());
        net::AccountReplyBytes(parser, size, onFailure);
    }
    return read;
}

// A read that does not wait finds bytes now.
bool HasArrived(CConnection& connection) {
    if (!connection.IsReadOk()) {
        return false;
    }
    return connection.IsTcp() ? connection.CheckReadReady() : connection.HasPendingData();
}

}  // namespace

void net::AccountReplyBytes(CProtocolParser& parser, std::size_t size, const std::function<void(bool)>& onFailure) {
    parser.SetWritten(size);
    // Each turn skips to a later envelope and accounts the kept bytes again, which may fail again.
    // It ends once the parser is no longer failed or nothing is kept.
    while (parser.IsFailed()) {
        // An oversized envelope stays failed: a reply that cannot be held whole ends the read.
        const std::size_t kept = parser.IsOversized() ? 0 : parser.SkipGarbage();
        if (onFailure) {
            onFailure(kept > 0);
        }
        if (kept == 0) {
            break;
        }
        parser.SetWritten(kept);
    }
}

bool net::TakeArrivedReply(CProtocolParser& parser, CConnection& connection) {
    while (!parser.IsDone() && !parser.IsFailed() && HasArrived(connection)) {
        SharedBytes bytes;
        std::size_t size = 0;
        // Bytes were announced, so a read that gives none ends the attempt, unlike in the blocking
        // readers, where it is an idle turn.
        if (connection.Read(bytes, size, true) != ConnectionResult::Success || !bytes || size == 0 ||
            !EnsureCapacity(parser, size)) {
            return false;
        }
        std::copy_n(bytes->data(), size, parser.GetWriteBuffer());
        AccountReplyBytes(parser, size, {});
    }
    // True also when the parser failed, so the caller still has to ask it.
    return true;
}

bool EnsureCapacity(CProtocolParser& parser, std::size_t n) {
    if (parser.Reserve(n) >= n) {
        return true;
    }
    const std::span<const std::uint8_t> filled = parser.GetFilled();
    // Copied out because the span looks into the parser, which the next lines empty and resize.
    const std::vector<std::uint8_t> saved(filled.begin(), filled.end());
    parser.Reset();
    // With 200 bytes held and 1000 to come this asks for 4800. The held bytes are then fed back,
    // and the final Reserve tells whether there is room now.
    parser.SetBufferSize(4 * (n + saved.size()));
    parser.Feed(saved.data(), saved.size());
    return parser.Reserve(n) >= n;
}

int ReadReplyUntilDone(CProtocolParser& parser, CConnection& connection, plat::DWORD timeoutMs) {
    std::uint64_t deadline = GetTickCount64Ms() + timeoutMs;
    connection.SetTimeout(timeoutMs);
    for (;;) {
        std::size_t size = 0;
        bool grown = true;
        const ConnectionResult read = ReadInto(parser, connection, size, grown, {});
        switch (read) {
            case ConnectionResult::Success:
                break;
            case ConnectionResult::ConnectionAborted:
            case ConnectionResult::ConnectionReset:
            case ConnectionResult::ConnectionTimedOut:
                return kBrokenConnection;
            default:
                return kReadFailed;
        }
        if (!grown) {
            return kNotDone;
        }
        if (size > 0) {
            // Any byte restarts the time-out, so a slow reply may take longer than timeoutMs in
            // all.
            deadline = GetTickCount64Ms() + timeoutMs;
            connection.SetTimeout(timeoutMs);
        } else {
            plat::Sleep(kIdleSleepMs);
        }
        // Asked before the deadline, so a reply made whole by a late read still counts.
        if (parser.IsDone()) {
            return 0;
        }
        if (parser.IsFailed() || GetTickCount64Ms() > deadline) {
            return kNotDone;
        }
    }
}

bool ReadAndParse(CProtocolParser& parser, CConnection& connection, plat::DWORD timeoutMs,
                  const std::function<bool()>& interrupted) {
    const std::uint64_t deadline = GetTickCount64Ms() + timeoutMs;
    connection.SetTimeout(timeoutMs);
    const auto onFailure = [](bool recovered) {
        if (recovered) {
            LogGlobal(kLogError, L"R&P: parser has failed yet recovered");
        } else {
            LogGlobal(kLogError, L"R&P: parser has failed, unable to continue");
        }
    };
    for (;;) {
        std::size_t size = 0;
        bool grown = true;
        const ConnectionResult read = ReadInto(parser, connection, size, grown, onFailure);
        if (read != ConnectionResult::Success) {
            LogGlobal(kLogError, L"R&P: read error %d", static_cast<int>(read));
            return false;
        }
        if (!grown) {
            LogGlobal(kLogError, L"R&P: failed to allocate %d bytes", size);
            return false;
        }
        if (size == 0) {
            plat::Sleep(kParseIdleSleepMs);
        }
        // Comes before the check for a whole envelope, so an interruption gives false even when
        // this read completed the reply.
        if (interrupted && interrupted()) {
            LogGlobal(kLogError, L"R&P: parser has been interrupted");
            return false;
        }
        if (parser.IsDone() || parser.IsFailed() || GetTickCount64Ms() > deadline) {
            return parser.IsDone();
        }
    }
}
