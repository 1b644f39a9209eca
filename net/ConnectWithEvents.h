#pragma once

#include <netinet/in.h>

class CNetSocket;

// Connects the open stream socket to `address`, waiting up to 10000 ms on the clock for the connect to complete,
// and leaves the socket in blocking mode. The address becomes the socket's peer. False when the socket is closed
// or not a stream socket, or the connect failed or did not complete in time.
bool ConnectWithEvents(CNetSocket& socket, const sockaddr_in& address);
