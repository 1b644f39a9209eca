// A file of the picture cache as the disk holds it, damaged in any way: the reader checks every length against the
// file's size before it sets anything aside, and the bytes it gives (a PNG, a JPEG or anything else) go to the
// decoder as the cache hands them over. What comes back must be whole: the data no longer than the file, a bitmap
// whose pixels fill its size within the decoder's limit.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "contacts/PictureFile.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/gdi/CBitmapImage.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/UniqueFd.h"

namespace {

// The bytes as a file of their own, in memory.
plat::UniqueFd FileOf(const std::uint8_t* data, std::size_t size) {
    plat::UniqueFd file(::memfd_create("picture", MFD_CLOEXEC));
    std::size_t written = 0;
    while (file.IsValid() && written < size) {
        const ssize_t result = ::write(file.Get(), data + written, size - written);
        if (result <= 0) {
            fuzz::Fail("the picture file could not be made", "");
        }
        written += static_cast<std::size_t>(result);
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every refused picture leaves a diagnostic line; millions of them would only slow the search.
    static const bool quiet = (plat::SetDiagnosticReporter([](std::string_view) {}), true);
    (void)quiet;
    const plat::UniqueFd file = FileOf(data, size);
    if (!file.IsValid()) {
        fuzz::Fail("no memory file", "");
    }
    std::vector<std::uint8_t> bytes;
    const std::uint32_t stamp = BUDDY_::ReadPictureFile(file.Get(), bytes);
    if (bytes.size() > size) {
        fuzz::Fail("the reader gave more bytes than the file holds", "");
    }
    if (stamp != 0 && size < 12) {
        fuzz::Fail("a stamp from a file too short to hold one", "");
    }
    CBitmapImage image;
    if (!image.SetBitmap(LoadImageFromMemory(bytes.data(), bytes.size()))) {
        return 0;
    }
    const plat::BitmapObject& bitmap = *image.GetBitmap();
    const std::size_t pixels = static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
    if (bitmap.width <= 0 || bitmap.height <= 0 || pixels > plat::kMaxDecodedPixels || bitmap.pixels.size() != pixels) {
        fuzz::Fail("a decoded bitmap does not fill its size", "");
    }
    return 0;
}
