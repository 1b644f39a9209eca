/*
 * Checks that InputFileStream reads and seeks binary data, opens its file close-on-exec, and
 * closes the old file even when opening the next one fails.
 */
#include "platform/system/InputFileStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The descriptor flags of this process's descriptor open on `path`; -1 when none is.
int DescriptorFlagsOf(const fs::path& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error code keeps an entry that cannot be read as a link from throwing; it simply
        // does not match.
        if (fs::read_symlink(entry.path(), error) == path) {
            return ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        }
    }
    return -1;
}

TEST(InputFileStream, ReadsAndSeeksAFileItHoldsCloseOnExec) {
    test::TempFolder folder;
    const auto path = folder / "data.bin";
    // The length is given because the text contains a zero byte, which would end it early.
    test::WriteFileBytes(path, std::string("head\0tail", 9));
    plat::InputFileStream in(path);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(DescriptorFlagsOf(path), FD_CLOEXEC);
    ASSERT_TRUE(in.seekg(5));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "tail");
    // Reading to the end set eofbit, which seekg clears. Nine bytes back from the end is the
    // start.
    in.seekg(-9, std::ios::end);
    EXPECT_EQ(in.get(), 'h');

    EXPECT_FALSE(in.Open(folder / "missing"));
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(in.good());
    EXPECT_EQ(DescriptorFlagsOf(path), -1) << "the file open before is closed";
}

}  // namespace
