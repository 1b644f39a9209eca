/*
 * Decodes a JPEG in two steps on one TurboJPEG handle: the header gives the size for a new bitmap,
 * then the pixels are written straight into it. Failures go through Refuse, which reports the
 * reason and gives null, while the unique_ptrs free the handle and a partly filled bitmap.
 */
#include "platform/gdi/JpegDecoder.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

#include "platform/gdi/ImageDecoding.h"
#include "platform/kernel/Diagnostics.h"

namespace plat {
namespace {

struct DecompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, DecompressorCloser>;

// The TurboJPEG calls answer -1 for warnings too; only an error refuses the picture.
bool Succeeded(int result, void* handle) {
    // The error code describes the handle's latest failure, so it has to be asked for before
    // another call on that handle.
    return result == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
}

HBITMAP Refuse(const std::string& why) {
    ReportDiagnostic("JPEG picture refused: " + why);
    return nullptr;
}

}  // namespace

// The TurboJPEG interface reports errors by result, so that libjpeg's setjmp never crosses our frames.
HBITMAP DecodeJpeg(const void* bytes, std::size_t count) {
    const Decompressor handle(tjInitDecompress());
    if (!handle) {
        return Refuse("no decompressor");
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (!Succeeded(tjDecompressHeader3(handle.get(), data, count, &width, &height, &subsampling, &colourSpace),
                   handle.get())) {
        return Refuse(tjGetErrorStr2(handle.get()));
    }
    std::unique_ptr<BitmapObject> bitmap(detail::NewBitmap(width, height));
    if (!bitmap) {
        return Refuse("too many pixels");
    }
    auto* out = reinterpret_cast<unsigned char*>(bitmap->pixels.data());
    // Pitch 0 stands for rows of width × 4 bytes without padding, as the pixel vector holds them.
    // TJPF_BGRA also sets each alpha byte to 255.
    if (!Succeeded(tjDecompress2(handle.get(), data, count, out, width, 0, height, TJPF_BGRA, 0), handle.get())) {
        return Refuse(tjGetErrorStr2(handle.get()));
    }
    return bitmap.release();
}

}  // namespace plat
