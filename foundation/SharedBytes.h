#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// A byte buffer that copies share; whoever holds the last reference may reuse it.
using SharedBytes = std::shared_ptr<std::vector<std::uint8_t>>;

SharedBytes MakeSharedBytes(std::span<const std::uint8_t> bytes);
// `size` zero bytes.
SharedBytes MakeSharedBytesOfSize(std::size_t size);

// The functions below take a null buffer as an empty one and clamp counts and positions to the buffer's size.

// Drops `count` bytes from the end of the buffer itself (every holder sees it) and returns it.
SharedBytes TrimSharedBytes(const SharedBytes& buffer, std::size_t count);
// New buffers holding the bytes before `position` and those from it on; the socket threads cut complete packets
// off their input this way.
std::pair<SharedBytes, SharedBytes> SplitSharedBytes(const SharedBytes& buffer, std::size_t position);

namespace foundation {

// A new buffer holding the first `count` bytes.
SharedBytes CopySharedBytesPrefix(const SharedBytes& buffer, std::size_t count);

}  // namespace foundation
