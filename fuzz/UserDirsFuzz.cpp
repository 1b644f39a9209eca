// The desktop's user-dirs.dirs, which the user and the desktop's tools write: the pictures folder read from it is
// empty or an absolute path, below the home folder when the entry starts with $HOME.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "fuzz/support/FuzzProcess.h"
#include "platform/system/UserDirs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path folder = plat::ParseUserDirsEntry(text, "XDG_PICTURES_DIR", "/home/ann");
    if (!folder.empty() && !folder.is_absolute()) {
        std::fprintf(stderr, "a relative folder\n");
        std::abort();
    }
    return 0;
}
