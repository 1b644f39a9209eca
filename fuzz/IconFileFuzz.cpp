// Icon files: the directory and its images as CIconFile takes them, then an icon of each size the program asks
// for, so that every image the choice lands on is read as the drawing code reads it. The file lies right before
// a guard page.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/GuardedBytes.h"
#include "ui/kit/drawing/CIconFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::GuardedBytes bytes;
    CIconFile file;
    if (!file.LoadFromMemory(bytes.Place({data, size}), 16, 1 << 20)) {
        return 0;
    }
    for (const int side : {0, 16, 24, 32, 48, 256}) {
        plat::DestroyIcon(file.GetIcon(side, side));
    }
    return 0;
}
