/*
 * Fetches a resource of type "PNG" by its id and passes the bytes on for decoding; a missing and
 * an empty one both give null.
 */
#include "platform/gdi/PngResource.h"

#include "platform/gdi/PngDecoding.h"
#include "platform/system/Resources.h"

namespace plat {

HBITMAP LoadPngResource(WORD id, COLORREF background, bool premultiply) {
    const auto bytes = LoadResourceBytes("PNG", id);
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    return DecodePngFromMemory(bytes->data(), bytes->size(), nullptr, nullptr, background, premultiply);
}

}  // namespace plat
