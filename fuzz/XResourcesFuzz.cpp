// The X resources' text, which another client of the display writes: reading Xft.dpi never fails, gives only a DPI
// in range, and reads the same from the text with the line of a resource of another name added.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzProcess.h"
#include "platform/ui/XResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto dpi = plat::detail::XftDpi(text);
    if (dpi && (*dpi < 1 || *dpi > plat::detail::kMostXftDpi)) {
        fuzz::Fail("a DPI out of range", text);
    }
    if (plat::detail::XftDpi("Xft.hinting:\t1\n" + text) != dpi) {
        fuzz::Fail("another resource before changed the DPI", text);
    }
    if (plat::detail::XftDpi(text + "\nXft.dpi:\t96\n") != 96) {
        fuzz::Fail("a last Xft.dpi line did not count", text);
    }
    return 0;
}
