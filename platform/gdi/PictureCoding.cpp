/*
 * Checks, resizes, encodes and flattens pictures, using the decoders, scaler and encoders of the
 * neighbouring headers. ResizeImage and EncodeImageToMemory first make a top-down copy, so the
 * helpers can index rows without regard to the source's order. The modes are put together from
 * Crop, ScaleImage and Place. A null from ResizeImage tells ResizeAndEncodeToMemory to encode the
 * original. Bitmaps are held by unique_ptr inside and released to the caller, who then owns them.
 */
#include "platform/gdi/PictureCoding.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/ImageScaling.h"
#include "platform/gdi/JpegEncoder.h"
#include "platform/gdi/PngEncoder.h"

namespace plat {
namespace {

using Picture = std::unique_ptr<BitmapObject>;

constexpr std::uint32_t kWhite = 0xFFFFFF;

// A single pixel with alpha below 255 is enough, and the search stops there; an opaque picture is
// read to its end.
bool HasAlpha(const BitmapObject& picture) {
    const std::uint32_t* pixels = picture.PixelData();
    return std::any_of(pixels, pixels + std::size_t(picture.width) * picture.height,
                       [](std::uint32_t pixel) { return pixel >> 24 != 0xFF; });
}

// A top-down copy of the picture's pixels, whatever its row order.
BitmapObject TopDown(const BitmapObject& picture) {
    BitmapObject copy{picture.width, picture.height, {}};
    const std::uint32_t* pixels = picture.PixelData();
    copy.pixels.assign(pixels, pixels + std::size_t(picture.width) * picture.height);
    if (picture.bottomUp) {
        // Rows are swapped from the outside in, and the middle row of an odd height stays: for
        // height 5, rows 0 and 4, then 1 and 3.
        for (LONG top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(copy.pixels.begin() + std::ptrdiff_t(top) * picture.width,
                             copy.pixels.begin() + std::ptrdiff_t(top + 1) * picture.width,
                             copy.pixels.begin() + std::ptrdiff_t(bottom) * picture.width);
        }
    }
    return copy;
}

// The part of the picture at (x, y) of the size, clipped to it.
BitmapObject Crop(const BitmapObject& picture, LONG x, LONG y, LONG width, LONG height) {
    BitmapObject part{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (LONG row = 0; row < height; ++row) {
        // The rectangle has to lie inside the picture, as nothing here checks it; the centred
        // square that Square passes does.
        const auto from = picture.pixels.begin() + std::ptrdiff_t(y + row) * picture.width + x;
        std::copy(from, from + width, part.pixels.begin() + std::ptrdiff_t(row) * width);
    }
    return part;
}

// `picture` placed at (x, y) on a square of `size`, clear or white; parts outside the square are cut off.
Picture Place(const BitmapObject& picture, LONG x, LONG y, int size, bool white) {
    Picture square(detail::NewBitmap(size, size));
    if (!square) {
        return nullptr;
    }
    square->pixels.assign(square->pixels.size(), white ? 0xFF000000 | kWhite : 0);
    // A negative offset skips the rows or columns that would fall before the square: with y = -10
    // copying starts at row 10, which lands on row 0. The other bound stops at the square's far
    // edge.
    for (LONG row = std::max<LONG>(0, -y); row < picture.height && row + y < size; ++row) {
        for (LONG column = std::max<LONG>(0, -x); column < picture.width && column + x < size; ++column) {
            square->pixels[std::size_t(row + y) * size + column + x] =
                picture.pixels[std::size_t(row) * picture.width + column];
        }
    }
    // The copy above replaced the white rather than blending with it, so translucent pixels are
    // laid onto white only here.
    if (white) {
        FlattenOnto(square->pixels.data(), square->pixels.size(), kWhite);
    }
    return square;
}

Picture Centre(const BitmapObject& picture, int size) {
    const bool smaller = picture.width < size || picture.height < size;
    // A picture larger than the square gets a negative offset and is cropped by Place: 300 × 80 at
    // size 100 goes to (-100, 10), which keeps columns 100 to 199. As its height is below 100, it
    // gets white behind it even if it has alpha.
    return Place(picture, (size - picture.width) / 2, (size - picture.height) / 2, size, !HasAlpha(picture) || smaller);
}

Picture Square(const BitmapObject& picture, int size) {
    // For 300 × 200 the side is 200 and the crop starts at (50, 0), cutting 50 columns from either
    // end.
    const LONG side = std::min(picture.width, picture.height);
    const BitmapObject middle = Crop(picture, (picture.width - side) / 2, (picture.height - side) / 2, side, side);
    return Picture(ScaleImage(middle, size, size));
}

Picture Fit(const BitmapObject& picture, int size) {
    const LONG longer = std::max(picture.width, picture.height);
    // The longer side comes out as size: 400 × 300 at 100 gives 100 × 75, which Place puts 12 rows
    // down. The least value of 1 matters for thin pictures: 1000 × 2 would otherwise get height 0,
    // which ScaleImage refuses.
    const LONG width = std::max<LONG>(1, picture.width * size / longer);
    const LONG height = std::max<LONG>(1, picture.height * size / longer);
    const Picture scaled(ScaleImage(picture, width, height));
    if (!scaled) {
        return nullptr;
    }
    return Place(*scaled, (size - width) / 2, (size - height) / 2, size, !HasAlpha(picture));
}

Picture Shrink(const BitmapObject& picture, int size) {
    const LONG longer = std::max(picture.width, picture.height);
    // The same proportions as in Fit, but the scaled picture is the result itself, with no square
    // around it and its alpha kept.
    return Picture(ScaleImage(picture, std::max<LONG>(1, picture.width * size / longer),
                              std::max<LONG>(1, picture.height * size / longer)));
}

}  // namespace

bool EnsureGdiplus() {
    return true;
}

bool CanDecodeImage(const void* bytes, std::size_t size) {
    // Decodes the whole picture and throws it away, so this costs as much as loading it, but
    // damage beyond the header is noticed too.
    const Picture picture(LoadImageFromMemory(bytes, size));
    return picture != nullptr;
}

HBITMAP ResizeImage(const BitmapObject& source, int mode, int size) {
    if (size < 1 || source.width < 1 || source.height < 1) {
        return nullptr;
    }
    // One matching side is enough: 100 × 300 at size 100 gives null in modes 0 to 2, although it
    // is not square.
    const bool sideEquals = source.width == size || source.height == size;
    const BitmapObject picture = TopDown(source);
    switch (mode) {
        case kResizeCentre:
            return sideEquals ? nullptr : Centre(picture, size).release();
        case kResizeSquare:
            return sideEquals ? nullptr : Square(picture, size).release();
        case kResizeFit:
            return sideEquals ? nullptr : Fit(picture, size).release();
        case kResizeShrink:
            return source.width > size || source.height > size ? Shrink(picture, size).release() : nullptr;
        default:
            return nullptr;
    }
}

std::string_view GetEncoderClsid(std::string_view mimeType) {
    return mimeType == "image/png" ? "image/png" : "image/jpeg";
}

std::string EncodeImageToMemory(const BitmapObject& picture, bool asJpeg) {
    if (picture.width < 1 || picture.height < 1) {
        return {};
    }
    const BitmapObject rows = TopDown(picture);
    return GetEncoderClsid(asJpeg ? "image/jpeg" : "image/png") == "image/png" ? EncodePng(rows)
                                                                               : EncodeJpeg(rows, kPictureJpegQuality);
}

std::string ResizeAndEncodeToMemory(const BitmapObject& picture, int mode, int size, bool asJpeg) {
    const Picture resized(ResizeImage(picture, mode, size));
    // Null also comes from an unknown mode or a failed scaling, so in those cases too the original
    // is encoded at its full size.
    return EncodeImageToMemory(resized ? *resized : picture, asJpeg);
}

}  // namespace plat

plat::HBITMAP LoadImageFromMemory(const void* bytes, std::size_t size, plat::COLORREF background) {
    plat::HBITMAP picture = LoadImageFromMemory(bytes, size);
    if (picture) {
        // A COLORREF has red in its lowest byte, while the pixels have blue there, so the channels
        // are reordered: RGB(1, 2, 3) becomes 0x010203.
        const std::uint32_t colour = std::uint32_t{plat::GetRValue(background)} << 16 |
                                     std::uint32_t{plat::GetGValue(background)} << 8 | plat::GetBValue(background);
        plat::FlattenOnto(picture->pixels.data(), picture->pixels.size(), colour);
    }
    return picture;
}
