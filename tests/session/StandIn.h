#pragma once

#include <memory>

namespace test {

// A pointer of a type the session library does not know, standing for `owner`: the node only hands it on, and the
// fake that made it reads its owner back.
template <class Opaque, class Owner>
std::shared_ptr<Opaque> StandIn(const std::shared_ptr<Owner>& owner) {
    return std::shared_ptr<Opaque>(owner, static_cast<Opaque*>(static_cast<void*>(owner.get())));
}

}  // namespace test
