#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace fuzz {

// A place for bytes whose end touches a page that may not be read or written: a read past the end faults at once,
// also inside libraries built without AddressSanitizer (the codecs, zlib, OpenSSL). One place holds one copy at a
// time; each `Place` overwrites the one before.
class GuardedBytes {
public:
    static constexpr std::size_t kCapacity = 1 << 20;

    GuardedBytes();
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Copies `bytes` (at most kCapacity; more is a fault of the fuzz target) right before the guard page.
    std::span<const std::uint8_t> Place(std::span<const std::uint8_t> bytes);
    // The last placed copy as a shared array that owns nothing, for the buffers of the audio chain.
    std::shared_ptr<std::uint8_t[]> Shared() const;

private:
    std::uint8_t* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    std::uint8_t* m_placed = nullptr;
};

}  // namespace fuzz
