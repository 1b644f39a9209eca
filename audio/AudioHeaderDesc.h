#pragma once

#include <cstdint>
#include <memory>

// A run of shared bytes: the codec header a stream starts with, or one packet a codec or cipher hands out. An
// empty one has no array and length 0.
struct AudioHeaderDesc {
    bool IsEmpty() const { return !data || length == 0; }

    std::shared_ptr<std::uint8_t[]> data;
    std::uint32_t length = 0;
};
