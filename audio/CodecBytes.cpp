/*
 * Both functions end in one copy into a newly allocated shared buffer, so the caller may reuse its
 * own at once.
 */
#include "audio/CodecBytes.h"

#include <cstring>

AudioHeaderDesc audio::CopyBytes(const void* data, std::uint32_t length) {
    if (data == nullptr || length == 0) {
        return {};
    }
    // Left uninitialised: the copy fills every byte.
    AudioHeaderDesc bytes{std::make_shared_for_overwrite<std::uint8_t[]>(length), length};
    std::memcpy(bytes.data.get(), data, length);
    return bytes;
}

AudioHeaderDesc audio::CopySamples(const std::vector<std::int16_t>& samples, std::size_t count) {
    // A count beyond the vector is cut to its size, so the copy does not read past the end.
    const std::size_t taken = count < samples.size() ? count : samples.size();
    return audio::CopyBytes(samples.data(), static_cast<std::uint32_t>(taken * sizeof(std::int16_t)));
}
