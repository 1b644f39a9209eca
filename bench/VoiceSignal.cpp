/*
 * Builds one second of mono 16-bit test sound, cut into equal buffers that each own their samples.
 */
#include "bench/VoiceSignal.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

std::vector<AudioBufferDesc> bench::OneSecondOfVoice(const CAudioFormat& format, std::uint32_t bufferMs) {
    // At 48000 Hz and 20 ms this gives 48 * 20 = 960 samples, or 1920 bytes.
    const std::uint32_t perBuffer = format.sampleRate / 1000 * bufferMs;
    std::vector<AudioBufferDesc> buffers(1000 / bufferMs);
    for (std::uint32_t b = 0; b < buffers.size(); ++b) {
        std::vector<std::int16_t> samples(perBuffer);
        for (std::uint32_t i = 0; i < perBuffer; ++i) {
            const double t = static_cast<double>(b * perBuffer + i) / format.sampleRate;
            double value = 0;
            for (int harmonic = 1; harmonic <= 5; ++harmonic) {
                value += std::sin(2 * std::numbers::pi * 180 * harmonic * t) / harmonic;
            }
            // The harmonics sum to at most 1 + 1/2 + 1/3 + 1/4 + 1/5, about 2.28, so no sample
            // passes 13700 and 16 bits hold it.
            samples[i] = static_cast<std::int16_t>(6000 * value * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)));
        }
        buffers[b].size = perBuffer * 2;
        buffers[b].data = std::make_shared<std::uint8_t[]>(buffers[b].size);
        std::memcpy(buffers[b].data.get(), samples.data(), buffers[b].size);
        // Keeps the address of the caller's format, which must outlive the buffers.
        buffers[b].format = &format;
    }
    return buffers;
}
