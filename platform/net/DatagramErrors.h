#pragma once

namespace plat::detail {

// Winsock reports an ICMP "port unreachable" for an earlier datagram as WSAECONNRESET on the next receive. Linux
// tells an unconnected datagram socket of such errors only when it asks for them (IP_RECVERR), and then queues them
// on the socket's error queue, which poll reports until it is read.
void AskForDatagramErrors(int socket);

// Empties the socket's error queue; true when one of its errors was a "port unreachable".
bool TakeDatagramErrors(int socket);

}  // namespace plat::detail
