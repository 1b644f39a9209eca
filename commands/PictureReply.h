#pragma once

#include <string>

#include "foundation/SharedBytes.h"

class CProtocolParser;

namespace Crypt {
class CRsa;
}

namespace commands {

// What a picture server's reply to a download says. The packet is deciphered with `keyPair` when it carries a
// content key, and inflated when deflated. `kind`: the picture in `bytes`, an empty picture, a packet that could not
// be opened, a JSON body that is no object, a JSON "error" text (in `error`), or another reply (an unexpected
// content type, or JSON without an error text).
struct PictureReply {
    enum class Kind { Picture, Empty, Unreadable, NotAnObject, Error, Unexpected };

    // `expectedType` must equal the packet's content type exactly for a picture.
    static PictureReply Read(CProtocolParser& parser, const std::string& expectedType, Crypt::CRsa* keyPair);

    Kind kind = Kind::Unexpected;
    SharedBytes bytes;
    std::string error;
};

}  // namespace commands
