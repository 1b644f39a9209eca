/*
 * Loads an icon from the program's resources at a requested size. LoadIconResource has
 * ReadDirectory check and sort the stored images, ChooseIconEntry pick one, PrepareIconImage
 * locate its rows and IconImagePixels turn them into ARGB values, from which the platform icon is
 * made and, if needed, scaled. The images are views into the resource bytes until the pixels are
 * built. A failure at one of these steps gives a null icon.
 */
#include "foundation/IconResource.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/IconFormat.h"
#include "platform/system/Resources.h"

namespace foundation {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

std::uint32_t Read16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
std::uint32_t Read32(const std::uint8_t* p) {
    return Read16(p) | Read16(p + 2) << 16;
}

// One image of the file: its place in the directory and where its bytes lie.
struct StoredImage {
    IconEntry entry;
    std::span<const std::uint8_t> bytes;
};

// The directory's images; none when the directory or any image lies outside the file.
std::vector<StoredImage> ReadDirectory(std::span<const std::uint8_t> file) {
    if (file.size() <= kHeaderSize) {
        return {};
    }
    const std::size_t count = Read16(file.data() + 4);
    // The directory's length follows from its count: one image ends it at byte 22, two at 38.
    // Image bytes may not begin before that.
    const std::size_t directoryEnd = kHeaderSize + count * kEntrySize;
    if (count == 0 || directoryEnd > file.size()) {
        return {};
    }
    std::vector<StoredImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = file.data() + kHeaderSize + i * kEntrySize;
        // Size and offset are held in 64 bits so that their sum below cannot wrap around and slip
        // past the length check.
        const std::uint64_t size = Read32(e + 8);
        const std::uint64_t offset = Read32(e + 12);
        if (size == 0 || offset < directoryEnd || offset + size > file.size()) {
            return {};
        }
        // A size byte of 0 stands for 256 pixels.
        const IconEntry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, static_cast<std::int32_t>(Read16(e + 6)),
                              static_cast<std::uint32_t>(i)};
        images.push_back({entry, file.subspan(offset, size)});
    }
    // The order is what ChooseIconEntry relies on; being stable, the sort keeps equal images in
    // file order.
    std::stable_sort(images.begin(), images.end(),
                     [](const StoredImage& a, const StoredImage& b) { return a.entry.IsLess(b.entry); });
    return images;
}

}  // namespace

// Expects the list sorted by IsLess. An exact size wins, with 32 bits preferred to 24 and 16; an
// empty list gives -1.
int ChooseIconEntry(const std::vector<IconEntry>& sorted, int width, int height) {
    for (const std::int32_t depth : {32, 24, 16}) {
        const IconEntry wanted{width, height, depth, 0};
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (sorted[i].Equals(wanted)) {
                return static_cast<int>(i);
            }
        }
    }
    // Without such a match, the first entry not below the wanted one is taken, else the last. With
    // 32-bit images of 16, 32 and 48 pixels, a request for 24 gives the 32 and one for 64 gives
    // the 48.
    const IconEntry wanted{width, height, 32, 0};
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (!sorted[i].IsLess(wanted)) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(sorted.size()) - 1;
}

// Needs an image that PrepareIconImage has accepted, since the rows are read here without further
// bounds checks.
std::optional<plat::IconPixels> IconImagePixels(const IconImage& image) {
    if (image.bitsPerPixel != 32 && image.bitsPerPixel != 24) {
        return std::nullopt;
    }
    plat::IconPixels pixels{image.width, image.height, {}};
    pixels.argb.reserve(static_cast<std::size_t>(image.width) * image.height);
    const std::int64_t stride = GetDibRowStride(image.header);
    // Mask rows hold one bit per pixel, padded to 32 bits: 48 pixels take 8 bytes.
    const std::int64_t maskStride = (image.width + 31) / 32 * 4;
    const int bytesPerPixel = image.bitsPerPixel / 8;
    for (int y = 0; y < image.height; ++y) {
        // Rows are stored from the bottom up, so the top row of the result is read from the end.
        const std::uint8_t* row = image.colorBits + (image.height - 1 - y) * stride;
        const std::uint8_t* mask = image.maskBits + (image.height - 1 - y) * maskStride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = row + x * bytesPerPixel;
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
            const bool masked = mask[x / 8] & (0x80 >> (x % 8));
            // Only 24-bit images use the mask, where a set bit means transparent; 32-bit ones
            // carry their own alpha.
            const std::uint32_t alpha = bytesPerPixel == 4 ? p[3] : (masked ? 0 : 255);
            // Stored bytes run blue, green, red: 0x10, 0x20, 0x30 with alpha 255 become
            // 0xFF302010.
            pixels.argb.push_back(alpha << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        }
    }
    return pixels;
}

plat::HICON LoadIconResource(plat::WORD id, int width, int height) {
    if (width < 1 || height < 1) {
        width = height = 16;
    }
    const auto file = plat::LoadResourceBytes("ICON", id);
    if (!file) {
        return nullptr;
    }
    const auto images = ReadDirectory(*file);
    std::vector<IconEntry> entries;
    // Entries keep the order of `images`, so the chosen index fits both lists.
    for (const auto& stored : images) {
        entries.push_back(stored.entry);
    }
    const int index = ChooseIconEntry(entries, width, height);
    if (index < 0) {
        return nullptr;
    }
    const StoredImage* chosen = &images[std::size_t(index)];
    IconImage image;
    image.data = chosen->bytes.data();
    image.dataSize = static_cast<std::uint32_t>(chosen->bytes.size());
    if (!PrepareIconImage(&image)) {
        return nullptr;
    }
    const auto pixels = IconImagePixels(image);
    if (!pixels) {
        return nullptr;
    }
    const plat::HICON icon = plat::CreateIconFromPixels(*pixels);
    if (!icon || (pixels->width == width && pixels->height == height)) {
        return icon;
    }
    const plat::HICON scaled = plat::CopyIcon(icon, width, height);
    // The unscaled icon is released whether or not the copy succeeded, as only the scaled one is
    // returned.
    plat::DestroyIcon(icon);
    return scaled;
}

}  // namespace foundation
