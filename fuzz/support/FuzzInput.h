#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

namespace fuzz {

// Reads one fuzz input front to back: single bytes for choices, records (a 16-bit little-endian length, then that
// many bytes) and the rest. Past the end bytes read as 0 and records as empty, so that every input is a valid one
// and a hand-made seed is easy to write.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_bytes(data, size) {}

    bool AtEnd() const { return m_bytes.empty(); }
    std::uint8_t Byte();
    // `count` bytes, fewer at the end.
    std::span<const std::uint8_t> Bytes(std::size_t count);
    std::span<const std::uint8_t> Record();
    std::span<const std::uint8_t> Rest();

private:
    std::span<const std::uint8_t> m_bytes;
};

// Cuts a stream into pieces of pseudo-random sizes, the same for the same seed, as a socket may deliver it: seed 0
// gives the stream whole, other seeds pieces of 1 byte up to a size that grows with the seed.
class RandomSplits {
public:
    explicit RandomSplits(std::uint8_t seed);

    // The size of the next piece of a stream with `remaining` bytes left (at least 1, at most `remaining`).
    std::size_t Next(std::size_t remaining);

private:
    std::minstd_rand m_random;
    std::size_t m_maxPiece;
};

// Reads every byte, so that AddressSanitizer checks each of them and the guard page catches reads past the end.
void Touch(std::span<const std::uint8_t> bytes);

}  // namespace fuzz
