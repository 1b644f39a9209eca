/*
 * Sets up the reading state with a fresh parser and the creation tick, and readies it for another
 * message.
 */
#include "net/CReceiveContext.h"

#include "foundation/Clocks.h"
#include "net/CProtocolParser.h"

// Inside the initializers the plain names mean the parameters, so the pipe test reads the
// argument.
CReceiveContext::CReceiveContext(const sockaddr_in& source, SharedBytes datagram, bool isPipe)
    : replyAddress(source),
      source(isPipe ? sockaddr_in{} : source),
      parser(std::make_shared<CProtocolParser>()),
      datagram(std::move(datagram)),
      isPipe(isPipe),
      created(GetTickCount64Ms()) {}

// Keeps the addresses, the creation tick and the TLS and finished flags.
void CReceiveContext::Reset() {
    parser->Reset();
    complete = false;
    failed = false;
}
