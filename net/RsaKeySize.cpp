/*
 * Keeps one process-wide key size in an atomic that is written only after clamping and checking,
 * so a reader sees a supported size.
 */
#include "net/RsaKeySize.h"

#include <atomic>

namespace Crypt {

namespace {

constexpr int kDefaultBits = 512;
constexpr int kLargestBits = 4096;

std::atomic<int>& KeySizeSetting() {
    static std::atomic<int> bits{kDefaultBits};
    return bits;
}

}  // namespace

bool IsSupportedRsaKeySize(int bits) {
    return bits == 512 || bits == 1024 || bits == 2048 || bits == kLargestBits;
}

bool SetRsaKeySize(int bits) {
    // Clamping comes before the check: 8192 becomes 4096 and is stored, while 3072 is refused.
    if (bits > kLargestBits) {
        bits = kLargestBits;
    }
    if (!IsSupportedRsaKeySize(bits)) {
        return false;
    }
    KeySizeSetting() = bits;
    return true;
}

int GetRsaKeySize() {
    return KeySizeSetting();
}

}  // namespace Crypt
