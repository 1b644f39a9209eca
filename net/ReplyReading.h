#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/kernel/Types.h"

class CConnection;
class CProtocolParser;

// Reading one reply envelope from a connection into a parser: the pieces the request engine shares with the
// commands that read their reply blocking on their own thread.

namespace net {

// Accounts `size` bytes that were written behind the parser's fill; while that leaves the parser failed, goes on
// at the next envelope's magic line (a reply tunnelled through an HTTP proxy begins with the proxy's response
// header), except after an envelope too long for the parser's limit, which leaves the parser failed. `onFailure`, when
// given, hears of every failure whether a later envelope was found.
void AccountReplyBytes(CProtocolParser& parser, std::size_t size, const std::function<void(bool recovered)>& onFailure);

// For a job that steps without blocking after starting a read that does not wait: takes into the parser what has
// arrived so far (the bytes on a TCP connection, the reply that the supernode link handed to a connection over it),
// until the envelope is whole or the parser failed. Never waits. False when a read failed, the peer closed, or no room
// could be made; the parser then tells whether the envelope is whole or failed.
bool TakeArrivedReply(CProtocolParser& parser, CConnection& connection);

}  // namespace net

// Whether the parser has room for `n` more bytes, giving its buffer four times the room it needs, up to its growth
// limit, when growing by doubling does not suffice. A reply longer than the limit is never held whole.
bool EnsureCapacity(CProtocolParser& parser, std::size_t n);

// Reads until the parser holds a whole envelope: 0 done; 1 the parser failed, no room could be made, or nothing came
// for `timeoutMs` (the time-out starts again with every byte received); 34 the connection was aborted, reset or
// timed out; 33 another read failure (the peer closed, say). Waits on the clock.
int ReadReplyUntilDone(CProtocolParser& parser, CConnection& connection, plat::DWORD timeoutMs);

// Reads until the parser holds a whole envelope, failed, `interrupted` says so, or `timeoutMs` passed from the
// start; true when the envelope is complete. Failures are logged (level 2, no tag) under "R&P:". Waits on the clock.
bool ReadAndParse(CProtocolParser& parser, CConnection& connection, plat::DWORD timeoutMs,
                  const std::function<bool()>& interrupted);
