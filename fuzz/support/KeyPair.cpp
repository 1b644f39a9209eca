/*
 * Generates one RSA key pair on the first call and hands the same shared object to later callers;
 * a failed generation aborts the process.
 */
#include "fuzz/support/KeyPair.h"

#include <cstdio>
#include <cstdlib>

#include "net/CRsa.h"

namespace fuzz {

std::shared_ptr<Crypt::CRsa> KeyPair() {
    static const std::shared_ptr<Crypt::CRsa> pair = [] {
        auto made = std::make_shared<Crypt::CRsa>();
        if (!made->GenerateKey(512)) {
            std::fputs("no RSA key pair\n", stderr);
            std::abort();
        }
        return made;
    }();
    return pair;
}

}  // namespace fuzz
