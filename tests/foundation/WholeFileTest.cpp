/*
 * Holds whole-file reading and writing to their edge cases: size limit, missing and empty files,
 * shorter rewrites and file mode. Both tests work in a temporary folder of their own and pass
 * paths through PathToText, since the functions under test take wide text, while the test helpers
 * take the path itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/PathText.h"
#include "foundation/WholeFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(WholeFile, FilesUpToTheLimitAreReadAndLargerOnesAreNot) {
    test::TempFolder folder;
    const auto path = folder / "cache";
    const std::wstring text = foundation::PathToText(path);
    std::string bytes = "kept";
    EXPECT_FALSE(ReadWholeFile(text, bytes)) << "a missing file";
    EXPECT_EQ(bytes, "kept");

    test::WriteFileBytes(path, std::string(kMaxWholeFileSize, 'a'));
    bytes.clear();
    EXPECT_TRUE(ReadWholeFile(text, bytes));
    EXPECT_EQ(bytes.size(), kMaxWholeFileSize);

    // One byte over the limit fails as a whole: the cleared string stays empty and does not
    // receive the first kMaxWholeFileSize bytes.
    test::WriteFileBytes(path, std::string(kMaxWholeFileSize + 1, 'a'));
    bytes.clear();
    EXPECT_FALSE(ReadWholeFile(text, bytes));
    EXPECT_TRUE(bytes.empty());

    test::WriteFileBytes(path, "");
    EXPECT_FALSE(ReadWholeFile(text, bytes)) << "an empty file reads as nothing";
}

TEST(WholeFile, AShorterContentLeavesNoTailOfTheOlderOne) {
    test::TempFolder folder;
    const std::wstring path = foundation::PathToText(folder / "cache");
    ASSERT_TRUE(WriteWholeFile(path, std::string(100000, 'x')));
    ASSERT_TRUE(WriteWholeFile(path, "short"));
    EXPECT_EQ(test::ReadFileBytes(folder / "cache"), "short");
    EXPECT_EQ(test::FileMode(folder / "cache"), 0600u);
    // Writing does not create the parent folder, so a caller has to make it beforehand.
    EXPECT_FALSE(WriteWholeFile(foundation::PathToText(folder / "missing" / "cache"), "x"));
}

}  // namespace
