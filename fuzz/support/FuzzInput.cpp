/*
 * Hands out one input through a shrinking view: single bytes, records and the rest all go through
 * Bytes, which gives what is left when asked for more. The spans point into the caller's buffer,
 * which must outlive them.
 */
#include "fuzz/support/FuzzInput.h"

#include <algorithm>
#include <limits>

namespace fuzz {

std::uint8_t FuzzInput::Byte() {
    const std::span<const std::uint8_t> byte = Bytes(1);
    return byte.empty() ? 0 : byte[0];
}

std::span<const std::uint8_t> FuzzInput::Bytes(std::size_t count) {
    const std::span<const std::uint8_t> taken = m_bytes.first(std::min(count, m_bytes.size()));
    m_bytes = m_bytes.subspan(taken.size());
    return taken;
}

std::span<const std::uint8_t> FuzzInput::Record() {
    // Separate statements fix the order of the two reads: bytes 2 and 1 give 2 | 1 << 8 = 258.
    const std::size_t low = Byte();
    const std::size_t high = Byte();
    return Bytes(low | high << 8);
}

std::span<const std::uint8_t> FuzzInput::Rest() {
    return Bytes(m_bytes.size());
}

// Seeds 1 to 3 give a limit of 1, since 9 / 16 is 0; seed 16 gives 17.
RandomSplits::RandomSplits(std::uint8_t seed)
    : m_random(seed + 1u),
      m_maxPiece(seed == 0 ? std::numeric_limits<std::size_t>::max() : 1 + std::size_t{seed} * seed / 16) {}

std::size_t RandomSplits::Next(std::size_t remaining) {
    if (remaining <= 1) {
        return remaining;
    }
    std::uniform_int_distribution<std::size_t> size(1, std::min(remaining, m_maxPiece));
    return size(m_random);
}

void Touch(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum ^= byte;
    }
    // Keeps the reads: the sum is used, as far as the compiler can tell.
    asm volatile("" : : "r"(sum));
}

}  // namespace fuzz
