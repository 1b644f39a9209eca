#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "foundation/HexMd5.h"

// The downloaded installer as one open copy: it is checked and read through the descriptor opened here, never
// again by its path, so that nothing can swap the file between the check and a use.

namespace net {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at `path` opened for reading: a regular file, not a link, that belongs to this user alone (as
// plat::OpenPrivateFile checks); null otherwise.
OpenFile OpenInstallerFile(const std::filesystem::path& path);

// The MD5 digest of `file` from its start, read in pieces; false when a read fails.
bool DigestOfFile(std::FILE* file, Md5Bytes& digest);

}  // namespace net
