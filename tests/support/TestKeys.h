#pragma once

#include <memory>

#include "net/CRsa.h"

namespace test {

// A key pair of `bits` bits, made once per test program and shared read-only, as the client shares its own pair.
std::shared_ptr<Crypt::CRsa> SharedKeyPair(int bits);
// A holder of only the public half of `pair`, loaded from its bare export as a peer would load it.
std::shared_ptr<Crypt::CRsa> PublicHalf(const Crypt::CRsa& pair);

}  // namespace test
