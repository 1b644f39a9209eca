/*
 * Creates byte buffers and cuts them down: trimming changes the one vector that all holders share,
 * while splitting and prefix copying read through a span and allocate new vectors.
 */
#include "foundation/SharedBytes.h"

#include <algorithm>

namespace {

// Turns null into a span of no bytes, so splitting a null buffer still gives two buffers that are
// empty but not null.
std::span<const std::uint8_t> BytesOf(const SharedBytes& buffer) {
    return buffer ? std::span<const std::uint8_t>(*buffer) : std::span<const std::uint8_t>();
}

}  // namespace

SharedBytes MakeSharedBytes(std::span<const std::uint8_t> bytes) {
    return std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

SharedBytes MakeSharedBytesOfSize(std::size_t size) {
    return std::make_shared<std::vector<std::uint8_t>>(size);
}

SharedBytes TrimSharedBytes(const SharedBytes& buffer, std::size_t count) {
    if (buffer) {
        // The subtraction cannot wrap below zero: dropping 10 bytes from a buffer of 4 leaves 0.
        buffer->resize(buffer->size() - std::min(count, buffer->size()));
    }
    return buffer;
}

std::pair<SharedBytes, SharedBytes> SplitSharedBytes(const SharedBytes& buffer, std::size_t position) {
    const auto bytes = BytesOf(buffer);
    position = std::min(position, bytes.size());
    return {MakeSharedBytes(bytes.first(position)), MakeSharedBytes(bytes.subspan(position))};
}

SharedBytes foundation::CopySharedBytesPrefix(const SharedBytes& buffer, std::size_t count) {
    const auto bytes = BytesOf(buffer);
    return MakeSharedBytes(bytes.first(std::min(count, bytes.size())));
}
