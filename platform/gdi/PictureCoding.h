#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"

// What the program asks of a picture codec: validate, decode onto a background, make thumbnails, encode. The
// layer's PNG and JPEG decoders serve every call, so a picture is never read by a second decoder and its size is
// checked against kMaxDecodedPixels before anything is allocated.
namespace plat {

// The codecs need no start-up here; kept for the callers that ask first.
bool EnsureGdiplus();
// Whether the bytes decode as a picture.
bool CanDecodeImage(const void* bytes, std::size_t size);

// How ResizeImage makes its result of a picture and a size (pixels):
enum ResizeMode : int {
    // size × size, not scaled: a larger side cropped to its centre, a smaller one centred; white behind a
    // picture without alpha and behind one smaller than the square.
    kResizeCentre = 0,
    // size × size: the centred square of the shorter side scaled to the square.
    kResizeSquare = 1,
    // size × size: the whole picture scaled so that its longer side fills the square, the other centred; white
    // behind a picture without alpha.
    kResizeFit = 2,
    // Only a picture with a side beyond size: the longer side becomes size, the other keeps the aspect ratio.
    kResizeShrink = 3,
};

// A new top-down 32-bit picture (straight alpha), or null when the mode needs no change (modes 0 to 2: a side
// already equals size; mode 3: no side exceeds it), for any other mode and for a size below 1.
HBITMAP ResizeImage(const BitmapObject& picture, int mode, int size);

// "image/png" or, for any other type asked for, "image/jpeg": the encoders there are.
std::string_view GetEncoderClsid(std::string_view mimeType);
// Pictures the program sends (profile pictures, shared images) are encoded at one quality.
constexpr int kPictureJpegQuality = 75;
// The picture as JPEG (alpha dropped) or PNG bytes; empty on failure.
std::string EncodeImageToMemory(const BitmapObject& picture, bool asJpeg);
// ResizeImage, falling back to the picture itself when it needs no change, then EncodeImageToMemory.
std::string ResizeAndEncodeToMemory(const BitmapObject& picture, int mode, int size, bool asJpeg);

}  // namespace plat

// A picture decoded (PNG or JPEG) and laid onto an opaque background colour; null as LoadImageFromMemory.
plat::HBITMAP LoadImageFromMemory(const void* bytes, std::size_t size, plat::COLORREF background);
