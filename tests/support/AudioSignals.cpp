/*
 * Makes test audio and measures what comes back. A float signal in mono is encoded into the frames
 * of a PCM or float layout, and one channel of the result is decoded to floats again. Its ends can
 * then be trimmed before its frequency or level is taken. The functions share no state.
 */
#include "tests/support/AudioSignals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace test {

std::vector<float> Sine(double frequency, double amplitude, unsigned rate, std::size_t frames) {
    std::vector<float> values(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        values[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    }
    return values;
}

plat::WAVEFORMATEX FloatFormat(plat::WORD bits, plat::WORD channels, plat::DWORD rate) {
    plat::WAVEFORMATEX format = plat::MakePcmFormat(bits, channels, rate);
    format.wFormatTag = plat::WAVE_FORMAT_IEEE_FLOAT;
    return format;
}

plat::WaveFormatRecord ExtensibleFormat(plat::WORD bits, plat::WORD channels, plat::DWORD rate,
                                        const plat::SubFormat& subFormat) {
    plat::WaveFormatRecord record(plat::MakePcmFormat(bits, channels, rate));
    record.format.wFormatTag = plat::WAVE_FORMAT_EXTENSIBLE;
    record.format.cbSize = plat::kExtensibleExtraSize;
    record.extra = {};
    // The extra bytes hold the valid bits in two bytes, low byte first, then a four-byte channel
    // mask, left at zero, and the sub-format from byte 6.
    record.extra[0] = static_cast<std::uint8_t>(bits);
    std::copy(subFormat.begin(), subFormat.end(), record.extra.begin() + 6);
    return record;
}

std::vector<std::uint8_t> EncodeFrames(const std::vector<float>& values, const plat::PcmLayout& layout) {
    std::vector<std::uint8_t> bytes(values.size() * layout.BlockAlign());
    std::uint8_t* out = bytes.data();
    for (float value : values) {
        // Each channel gets the same value, so two values in 16-bit stereo fill 8 bytes.
        for (unsigned channel = 0; channel < layout.channels; ++channel) {
            plat::WriteSample(out, layout, value);
            out += layout.bytesPerSample;
        }
    }
    return bytes;
}

std::vector<float> DecodeChannel(const std::uint8_t* bytes, std::size_t size, const plat::PcmLayout& layout,
                                 unsigned channel) {
    std::vector<float> values;
    // A partial frame at the end is dropped: 10 bytes with 4-byte frames give two values.
    for (std::size_t at = 0; at + layout.BlockAlign() <= size; at += layout.BlockAlign()) {
        values.push_back(static_cast<float>(plat::ReadSample(bytes + at + channel * layout.bytesPerSample, layout)));
    }
    return values;
}

double EstimateFrequency(const std::vector<float>& values, unsigned rate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i - 1] < 0 && values[i] >= 0) {
            // Places the rising zero crossing between the samples by a straight line: -0.25
            // followed by 0.75 crosses a quarter of a sample after the first.
            const double at = (i - 1) + values[i - 1] / (values[i - 1] - values[i]);
            if (first < 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    // N crossings span N - 1 periods: 11 crossings over 1000 samples at 48000 give 480. Fewer than
    // two give 0.
    return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

std::vector<std::uint8_t> SteadyTone(std::int16_t magnitude, std::size_t bytes) {
    std::vector<std::uint8_t> audio(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        // A square wave with a period of 16 samples, eight up and eight down. An odd last byte
        // stays zero.
        const std::int16_t sample = (i / 2) % 16 < 8 ? magnitude : static_cast<std::int16_t>(-magnitude);
        std::memcpy(audio.data() + i, &sample, sizeof(sample));
    }
    return audio;
}

double RmsDb(const std::vector<float>& values) {
    double sum = 0;
    for (float value : values) {
        sum += static_cast<double>(value) * value;
    }
    // Ten times the log of the mean square equals twenty times that of the RMS; a full-scale sine
    // gives about -3 dB.
    return 10 * std::log10(sum / static_cast<double>(values.size()));
}

std::vector<float> Middle(const std::vector<float>& values, std::size_t head, std::size_t tail) {
    if (values.size() <= head + tail) {
        return {};
    }
    return std::vector<float>(values.begin() + static_cast<std::ptrdiff_t>(head),
                              values.end() - static_cast<std::ptrdiff_t>(tail));
}

}  // namespace test
