/*
 * Writes legacy history files for tests at the byte level, each file and its folder with access
 * for the owner only. WritePayloadFile builds on WriteLegacyFile, and PutBytes then fills chosen
 * ranges.
 */
#include "tests/history/LegacyFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/FileBytes.h"

namespace history_test {

namespace {

constexpr auto kPrivateFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

void MakePrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Set explicitly because the modes of newly created folders depend on the process's umask.
    // Only the last folder is changed, not its parents.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

std::string LittleEndian(std::uint32_t value) {
    std::string bytes;
    for (int index = 0; index < 4; ++index) {
        // Lowest byte first: 640 is 0x280 and gives 80 02 00 00.
        bytes.push_back(static_cast<char>(value >> (8 * index)));
    }
    return bytes;
}

}  // namespace

void WriteLegacyFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes) {
    MakePrivateFolder(folder);
    test::WriteFileBytes(folder / name, bytes);
    std::filesystem::permissions(folder / name, kPrivateFile);
}

void WritePayloadFile(const std::filesystem::path& path, std::uint32_t header, std::uint64_t size) {
    WriteLegacyFile(path.parent_path(), path.filename().string(), LittleEndian(header));
    // Growing the file fills it with zeros; a `size` below 4 would cut the header.
    std::filesystem::resize_file(path, size);
}

void PutBytes(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes) {
    // Opening for reading as well as writing keeps the existing contents; writing alone would
    // empty the file. A missing file is not created and fails the check below.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

}  // namespace history_test
