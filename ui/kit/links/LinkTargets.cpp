/*
 * Copies link targets into static buffers used in turn, choosing and filling each under one lock.
 */
#include "ui/kit/links/LinkTargets.h"

#include <array>
#include <mutex>

namespace kit {
namespace {

constexpr std::size_t kBuffers = 8;
constexpr std::size_t kMaxCharacters = 255;

struct Ring {
    std::mutex lock;
    std::array<std::array<wchar_t, kMaxCharacters + 1>, kBuffers> buffers{};
    std::size_t next = 0;
};

Ring& TheRing() {
    static Ring ring;
    return ring;
}

}  // namespace

const wchar_t* KeepLinkTarget(const std::wstring& target) {
    Ring& ring = TheRing();
    const std::lock_guard lock(ring.lock);
    auto& buffer = ring.buffers[ring.next];
    ring.next = (ring.next + 1) % kBuffers;
    // copy answers how many characters it wrote, 255 at most, so the terminator always fits; a
    // target of 300 is cut.
    buffer[target.copy(buffer.data(), kMaxCharacters)] = L'\0';
    return buffer.data();
}

}  // namespace kit
