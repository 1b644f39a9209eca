#pragma once

#include <string>
#include <string_view>

namespace BUDDY_ {

// The lower-case hexadecimal MD5 of the bytes of a text, an empty text included: keys of names and the hash of an
// empty list are digests like any other, where the foundation's digest answers nothing for zero bytes.
std::string Md5Text(std::string_view bytes);

}  // namespace BUDDY_
