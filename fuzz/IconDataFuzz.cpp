// The images of icon files: a bitmap header, colour table, colour rows and mask rows, each of which must lie within
// the image's bytes once PrepareIconImage accepted them. The image lies right before a guard page, and every row it
// points at is read as the drawing code reads it.

#include <cstddef>
#include <cstdint>

#include "foundation/IconFormat.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/GuardedBytes.h"

namespace {

std::size_t MaskStride(std::int32_t width) {
    return (static_cast<std::size_t>(width) + 31) / 32 * 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::GuardedBytes bytes;
    const std::span<const std::uint8_t> placed = bytes.Place({data, size});
    IconImage image;
    image.data = placed.data();
    image.dataSize = static_cast<std::uint32_t>(placed.size());
    if (!PrepareIconImage(&image)) {
        return 0;
    }
    // The header with its colour table, which end where the colour rows begin.
    fuzz::Touch({image.header, static_cast<std::size_t>(image.colorBits - image.header)});
    const auto rows = static_cast<std::size_t>(image.height);
    fuzz::Touch({image.colorBits, static_cast<std::size_t>(GetDibRowStride(image.header)) * rows});
    fuzz::Touch({image.maskBits, MaskStride(image.width) * rows});
    return 0;
}
