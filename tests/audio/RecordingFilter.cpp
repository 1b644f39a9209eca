/*
 * Records what reaches the end of a filter chain and converts between test vectors and audio
 * buffers. MakeSamples and MakeBytes build the buffers a test sends in, ProcessBuffer copies what
 * arrives into `received`, and SamplesOf turns bytes back into samples.
 */
#include "tests/audio/RecordingFilter.h"

#include <cstring>

namespace test {

void RecordingFilter::ProcessBuffer(AudioBufferDesc buffer) {
    Received entry;
    if (buffer.data) {
        entry.bytes.assign(buffer.data.get(), buffer.data.get() + buffer.size);
    }
    // An address to compare, not a share in the payload, which may be gone by the time a test
    // looks.
    entry.data = buffer.data.get();
    entry.index = buffer.index;
    entry.time = buffer.time;
    entry.duration = buffer.duration;
    entry.format = buffer.format;
    entry.callback = buffer.callback;
    received.push_back(std::move(entry));
}

void RecordingFilter::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    this->source = source;
    CAudioFilterDefaultImpl::SetSource(source);
}

void RecordingFilter::Pull() {
    ++pulls;
    CAudioFilterDefaultImpl::Pull();
}

AudioBufferDesc MakeSamples(const std::vector<std::int16_t>& samples, const CAudioFormat* format, std::uint32_t index) {
    AudioBufferDesc buffer;
    buffer.size = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    buffer.data = std::make_shared<std::uint8_t[]>(buffer.size);
    std::memcpy(buffer.data.get(), samples.data(), buffer.size);
    // Stored as a pointer, so the format must outlive the buffer and its recorded entry.
    buffer.format = format;
    buffer.index = index;
    return buffer;
}

AudioBufferDesc MakeBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t index) {
    AudioBufferDesc buffer;
    buffer.size = static_cast<std::uint32_t>(bytes.size());
    buffer.data = std::make_shared<std::uint8_t[]>(bytes.size());
    // data() of an empty vector may be null, which memcpy must not get even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(buffer.data.get(), bytes.data(), bytes.size());
    }
    buffer.index = index;
    return buffer;
}

std::vector<std::int16_t> SamplesOf(const std::vector<std::uint8_t>& bytes) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    }
    return samples;
}

}  // namespace test
