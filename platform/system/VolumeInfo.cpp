/*
 * Asks statfs for the type number of the file system behind a path and looks it up in a fixed
 * table, falling back to the number's hexadecimal digits.
 */
#include "platform/system/VolumeInfo.h"

#include <sys/vfs.h>

#include <charconv>
#include <cstdint>

namespace plat {
namespace {

struct FileSystemType {
    std::uint64_t magic;
    const char* name;
};

// The magic numbers of statfs's f_type (linux/magic.h and the file systems' own sources).
constexpr FileSystemType kFileSystemTypes[] = {
    {0x4d44, "FAT"},       {0x2011bab0, "exFAT"}, {0x5346544e, "NTFS"},  {0xef53, "ext4"},
    {0x9123683e, "btrfs"}, {0x58465342, "xfs"},   {0x01021994, "tmpfs"}, {0x794c7630, "overlay"},
};

}  // namespace

bool GetVolumeFileSystemName(const std::filesystem::path& path, std::string* name) {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0) {
        return false;
    }
    // Where f_type is a signed 32-bit type, 0x9123683e would be sign-extended and miss its table
    // entry without the inner cast.
    const auto magic = static_cast<std::uint64_t>(static_cast<std::uint32_t>(info.f_type));
    for (const FileSystemType& type : kFileSystemTypes) {
        if (type.magic == magic) {
            *name = type.name;
            return true;
        }
    }
    // Holds at most eight digits, with no prefix or terminating null: 0xabc gives "abc".
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, magic, 16).ptr;
    name->assign(digits, end);
    return true;
}

}  // namespace plat
