/*
 * Caches one generated RSA key pair per size and derives public-only keys from a pair.
 */
#include "tests/support/TestKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace test {

std::shared_ptr<Crypt::CRsa> SharedKeyPair(int bits) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<Crypt::CRsa>> pairs;
    // Held during generation too, so a second caller waits for the pair instead of making another.
    std::lock_guard lock(mutex);
    // A size not seen before gets an empty pointer here, filled below.
    auto& pair = pairs[bits];
    if (!pair) {
        pair = std::make_shared<Crypt::CRsa>();
        EXPECT_TRUE(pair->GenerateKey(bits));
    }
    return pair;
}

std::shared_ptr<Crypt::CRsa> PublicHalf(const Crypt::CRsa& pair) {
    auto key = std::make_shared<Crypt::CRsa>();
    EXPECT_TRUE(key->LoadPublicKeyString(pair.ExportPublicKey(true)));
    return key;
}

}  // namespace test
