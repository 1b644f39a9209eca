#pragma once

#include <openssl/bio.h>

#include "platform/net/Winsock.h"

namespace net {

// An OpenSSL BIO over the layer's socket functions, so that TLS input and output behave as the layer's sockets do:
// a peer that went away gives an error rather than a broken-pipe signal, and failures set the thread's socket
// error. The socket is not closed with the BIO. Null when OpenSSL cannot make one.
BIO* NewSocketBio(plat::SOCKET socket);

}  // namespace net
