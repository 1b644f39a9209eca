#pragma once

#include <cstdint>
#include <memory>

#include "audio/CAudioFormat.h"
#include "audio/ISoundBufferPlayCallback.h"

// One buffer pushed down a chain, passed by value; copies share the payload and the callback.
struct AudioBufferDesc {
    std::shared_ptr<std::uint8_t[]> data;  // PCM samples or one encoded packet; may be empty
    std::uint32_t size = 0;                // payload length in bytes
    std::uint32_t index = 0;               // packet index in its stream
    std::uint64_t time = 0;                // ms; the arrival tick of a received packet, else 0
    std::uint32_t duration = 0;            // ms of audio the buffer stands for
    const CAudioFormat* format = nullptr;  // the producer's format, valid only during the call
    std::shared_ptr<ISoundBufferPlayCallback> callback;
};
