#include "contacts/Md5Text.h"

#include "foundation/HexMd5.h"

namespace {

// The digest of zero bytes.
constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

}  // namespace

std::string BUDDY_::Md5Text(std::string_view bytes) {
    return bytes.empty() ? kEmptyDigest : Md5Hex(bytes.data(), bytes.size());
}
