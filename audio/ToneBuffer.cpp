/*
 * Computes a single sine period and copies it end to end; the period closes on itself, so the
 * copies join without a jump.
 */
#include "audio/ToneBuffer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace audio {

namespace {

constexpr std::size_t kPeriodSamples = 32;
constexpr double kAmplitude = 23166;

std::array<std::int16_t, kPeriodSamples> TonePeriod() {
    std::array<std::int16_t, kPeriodSamples> period{};
    for (std::size_t i = 0; i < kPeriodSamples; ++i) {
        const double phase = 2 * std::numbers::pi * static_cast<double>(i) / kPeriodSamples;
        // The cast drops the fraction: sample 4 is 16380.8 and becomes 16380, sample 8 is the
        // peak, 23166.
        period[i] = static_cast<std::int16_t>(std::sin(phase) * kAmplitude);
    }
    return period;
}

}  // namespace

std::vector<std::uint8_t> BuildToneBuffer(std::uint32_t ms) {
    const auto period = TonePeriod();
    // A period takes 64 bytes, so 500 ms need 32000.
    std::vector<std::uint8_t> buffer(std::size_t{ms} * sizeof(period));
    for (std::size_t offset = 0; offset < buffer.size(); offset += sizeof(period)) {
        std::memcpy(buffer.data() + offset, period.data(), sizeof(period));
    }
    return buffer;
}

}  // namespace audio
