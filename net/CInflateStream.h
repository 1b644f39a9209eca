#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <zlib.h>

// One zlib inflate stream, made on first use and reset for every next body.
class CInflateStream {
public:
    CInflateStream() = default;
    ~CInflateStream();
    CInflateStream(const CInflateStream&) = delete;
    CInflateStream& operator=(const CInflateStream&) = delete;

    // Inflates the whole stream in `input` into `output`; the count of bytes produced, or nothing when the
    // stream cannot be made, the input is no complete stream, or its output does not fit.
    std::optional<std::size_t> Inflate(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

private:
    bool Prepare();

    z_stream m_stream{};
    bool m_ready = false;
};
