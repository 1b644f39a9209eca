// Version texts of the update service: parsing never fails, the parsed form survives its own formatting, and the
// order is consistent: a version equals itself with trailing zeros and is below itself with a trailing one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/support/FuzzProcess.h"
#include "net/CVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CVersion version = CVersion::Parse(text);
    if (version.IsEmpty() != text.empty()) {
        fuzz::Fail("only an empty text gives an empty version", text);
    }
    const std::string formatted = version.Format();
    const CVersion again = CVersion::Parse(formatted);
    if (again.Numbers() != version.Numbers()) {
        fuzz::Fail("a version changed through its formatting", text);
    }
    if (version.IsEmpty()) {
        return 0;
    }
    if (!(CVersion::Parse(formatted + ".0.0") == version)) {
        fuzz::Fail("trailing zeros changed a version", text);
    }
    if (!(version < CVersion::Parse(formatted + ".1"))) {
        fuzz::Fail("a trailing one did not make a newer version", text);
    }
    return 0;
}
