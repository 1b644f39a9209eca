// An os-release file, which the distribution and the administrator write: the name read from it is at most as long
// as the file and holds no control character.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzProcess.h"
#include "platform/system/SystemDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = plat::ParseOsReleaseName(text);
    if (name.size() > size) {
        std::fprintf(stderr, "a name longer than the file\n");
        std::abort();
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::fprintf(stderr, "a control character\n");
            std::abort();
        }
    }
    return 0;
}
