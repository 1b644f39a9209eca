#pragma once

#include <cstddef>
#include <string>

#include "foundation/HexMd5.h"
#include "foundation/SharedBytes.h"

namespace Crypt {
class CRsa;
}

// The envelope facts handed with every command the supernode link delivers.
class CPacketInfo {
public:
    // Checks the signature text against the digest of the body as received, with the sender's public key.
    bool VerifySignature(Crypt::CRsa* key) const;

    // The "un" header.
    std::string senderName;
    // The "sign" header.
    std::string signature;
    // The body after deciphering and inflating.
    SharedBytes body;
    std::size_t length = 0;
    // The "rt" header.
    std::string route;
    Md5Bytes bodyDigest{};
    // Arrived on a pipe that runs TLS.
    bool tls = false;
    // The one-letter header "c" was not 0.
    bool c = false;
    // Arrived on the pipe rather than as a datagram.
    bool isPipe = false;
};
