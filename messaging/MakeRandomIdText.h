#pragma once

#include <string>

namespace MESSAGING {

// A random number from 1 to 32766 as decimal text, drawn from OpenSSL's random bytes; draws that fall outside the
// range are thrown away, so every value is equally likely. Empty when the generator fails.
std::string MakeRandomIdText();

}  // namespace MESSAGING
