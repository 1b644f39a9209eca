#pragma once

#include <cstdint>
#include <memory>

#include "audio/CAudioFormat.h"

// One block read from a sound-file stream: the PCM format of its bytes and the bytes. A length of 0 means that
// nothing could be read.
struct AudioFileChunk {
    CAudioFormat format;
    std::shared_ptr<std::uint8_t[]> data;
    std::uint32_t length = 0;
};
