#pragma once

#include <memory>

namespace Crypt {
class CRsa;
}

namespace fuzz {

// The process's RSA key pair (512 bits, the size the client starts with): the receiver that opens enciphered
// bodies and content keys, and the signer whose signatures are checked.
std::shared_ptr<Crypt::CRsa> KeyPair();

}  // namespace fuzz
