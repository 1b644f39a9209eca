#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>

#include "foundation/SharedBytes.h"

class CProtocolParser;

// The reading state of one received datagram, or of the supernode pipe: where replies go, the envelope parser
// and what became of the bytes. Used by the link's receiving thread alone once it was handed over.
class CReceiveContext {
public:
    // A datagram context holds the datagram until the receiving thread feeds it; the pipe's context holds none.
    CReceiveContext(const sockaddr_in& source, SharedBytes datagram, bool isPipe);

    // Starts over with an empty parser; the pipe does so when its connection ends or changes.
    void Reset();

    // Where confirmations and replies go: the sender, or the address its "rt" header gives.
    sockaddr_in replyAddress;
    // The datagram's sender as the socket gave it, whatever route the envelope names; empty for the pipe.
    sockaddr_in source;
    std::shared_ptr<CProtocolParser> parser;
    SharedBytes datagram;
    bool isPipe;
    bool isTls = false;
    bool complete = false;
    bool failed = false;
    bool finished = false;
    std::uint64_t created;
};
