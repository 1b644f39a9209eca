#pragma once

#include <string>
#include <string_view>

// The login servers speak TLS on port 443.

namespace net {

// `address` with ":443" appended when it names no port; an empty address stays empty.
std::string WithLoginPort(std::string_view address);

}  // namespace net

// A configured login address made into the one to connect to: the plain-HTTP ports 80 and 8080 become 443, and an
// address without a port gets 443. Any other port stays as the administrator gave it.
std::string NormaliseLoginAddress(std::string_view address);
