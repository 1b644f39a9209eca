#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/WaveDevice.h"

// The headers a microphone hands to its capture device: header i uses bytes [i × size, (i + 1) × size) of one
// data block and carries its sequence number in its user value, so that headers the device hands back together
// are taken in the order they were recorded. Used under the microphone's state lock.
class CaptureHeaderRing {
public:
    // Never given: the counter goes from the number before it to 0.
    static constexpr std::uint32_t kUnusedNumber = 0xFFFFFFFF;

    // `count` headers of `size` bytes each, zeroed.
    void Allocate(unsigned count, std::uint32_t size);
    void Free();
    unsigned Count() const { return m_count; }
    std::uint32_t BufferSize() const { return m_size; }
    plat::WAVEHDR& operator[](unsigned index) { return m_headers[index]; }

    // The counter starts again at `first` (0 but in tests).
    void Restart(std::uint32_t first) { m_counter = first; }
    std::uint32_t Counter() const { return m_counter; }
    // The sequence number the next header gets; the counter does not move until Advance.
    std::uint32_t NextNumber();
    void Advance() { ++m_counter; }
    // Every header numbered in ring order, empty and marked done, as the device hands back headers it has filled.
    void NumberAll();

    // The indices of the headers that are done, in recording order.
    std::vector<unsigned> DoneInRecordingOrder() const;

private:
    std::unique_ptr<plat::WAVEHDR[]> m_headers;
    std::vector<std::uint8_t> m_block;
    unsigned m_count = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_counter = 0;
};

namespace audio {

// Whether the header numbered `first` was recorded before the one numbered `second`. Numbers wrap: a number of at
// most 50 (the most headers a microphone has) counts as later than one of at least 0xFFFFFFCD.
bool IsRecordedBefore(std::uint32_t first, std::uint32_t second);

}  // namespace audio
