/*
 * Compresses a 32-bit bitmap with TurboJPEG and returns the bytes in a string, empty on any
 * failure it detects.
 */
#include "platform/gdi/JpegEncoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace plat {
namespace {

struct CompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

std::string EncodeJpeg(const BitmapObject& bitmap, int quality) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height)) {
        return {};
    }
    const std::unique_ptr<void, CompressorCloser> handle(tjInitCompress());
    if (!handle) {
        return {};
    }
    // A null buffer of size 0 makes TurboJPEG allocate the output itself.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int flags = bitmap.bottomUp ? TJFLAG_BOTTOMUP : 0;
    const int result = tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(bitmap.pixels.data()),
                                   bitmap.width, bitmap.width * 4, bitmap.height, TJPF_BGRX, &out, &size, TJSAMP_420,
                                   std::clamp(quality, 1, 100), flags);
    // Takes ownership before the result is checked, so the buffer is freed on failure too, and by
    // tjFree, which matches its allocator.
    const std::unique_ptr<unsigned char, BufferFree> owned(out);
    if (result != 0 || !out) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace plat
