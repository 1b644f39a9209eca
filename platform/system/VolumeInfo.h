#pragma once

#include <filesystem>
#include <string>

namespace plat {

// The name of the file system that holds `path`, as the volume query names it: "FAT" for the FAT family (vfat,
// msdos), "exFAT", "NTFS", else Linux's own name ("ext4", "btrfs", "tmpfs", ...) or, for a type this layer does not
// know, its magic number in hexadecimal. False, with `name` untouched, when the path cannot be queried.
bool GetVolumeFileSystemName(const std::filesystem::path& path, std::string* name);

}  // namespace plat
