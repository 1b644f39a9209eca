/*
 * Tests the comparison of a rendering with a stored reference picture. The fixture writes a grey
 * PNG as the reference and points the output variable at a folder of its own, so each test can see
 * what a mismatch leaves there. Small or rare differences pass and write nothing, others fail and
 * write pictures, and a switch in the environment replaces the reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/PngEncoder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using plat::BitmapObject;

// Makes an opaque picture with the same level in red, green and blue: 128 gives 0xFF808080. The
// level must stay within 0 to 255, or it would spill into the next channel.
BitmapObject Grey(int width, int height, std::uint32_t level) {
    return BitmapObject{
        width, height,
        std::vector<std::uint32_t>(std::size_t(width) * height, 0xFF000000 | level << 16 | level << 8 | level)};
}

// A reference of 100 × 100 grey pixels, and where mismatches go.
class ReferenceImage : public ::testing::Test {
protected:
    ReferenceImage() { test::WriteFileBytes(m_reference, plat::EncodePng(Grey(100, 100, 128))); }

    std::unique_ptr<BitmapObject> Written(const std::string& name) const {
        const std::string bytes = test::ReadFileBytes(m_folder / "out" / name);
        return std::unique_ptr<BitmapObject>(LoadImageFromMemory(bytes.data(), bytes.size()));
    }

    // The members below build their paths from this folder, so it has to be declared first.
    test::TempFolder m_folder;
    std::filesystem::path m_reference = m_folder / "picture.png";
    test::ScopedEnvironment m_output{"TALVIK_REFERENCE_OUTPUT", (m_folder / "out").c_str()};
    // Left without a value, because with the switch set a mismatch would rewrite the reference and
    // pass.
    test::ScopedEnvironment m_update{"TALVIK_UPDATE_REFERENCES", nullptr};
};

TEST_F(ReferenceImage, SmallDifferencesOnFewPixelsPass) {
    BitmapObject rendering = Grey(100, 100, 128 + test::kChannelTolerance);
    EXPECT_TRUE(test::MatchesReference(rendering, m_reference)) << "within the tolerance everywhere";
    rendering = Grey(100, 100, 128);
    for (int i = 0; i < 20; ++i) {
        // The step of 37 spreads the 20 pixels over indices 0 to 703, the first eight rows.
        rendering.pixels[i * 37] = 0xFFFF0000;
    }
    EXPECT_TRUE(test::MatchesReference(rendering, m_reference)) << "20 pixels of 10000 are few enough";
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out"));
}

TEST_F(ReferenceImage, AMismatchWritesTheRenderingAndTheDifference) {
    BitmapObject rendering = Grey(100, 100, 128);
    // The line covers 100 of 10000 pixels, five times as many as the test above lets pass.
    for (int x = 0; x < 100; ++x) {
        rendering.pixels[50 * 100 + x] = 0xFF000000;  // a line across
    }
    const auto result = test::MatchesReference(rendering, m_reference);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("picture.actual.png"), std::string::npos) << result.message();
    const auto actual = Written("picture.actual.png");
    const auto difference = Written("picture.difference.png");
    ASSERT_TRUE(actual && difference);
    EXPECT_EQ(actual->pixels, rendering.pixels);
    EXPECT_EQ(difference->pixels[50 * 100 + 7], 0xFFFF0000u) << "the differing line is marked";
    EXPECT_NE(difference->pixels[7], 0xFFFF0000u);
}

TEST_F(ReferenceImage, AnotherSizeOrAMissingReferenceFails) {
    EXPECT_FALSE(test::MatchesReference(Grey(100, 99, 128), m_reference));
    EXPECT_FALSE(test::MatchesReference(Grey(1, 1, 128), m_folder / "missing.png"));
    // With no reference to compare with, the rendering is still written, under the name of the
    // missing file.
    EXPECT_TRUE(Written("missing.actual.png"));
}

TEST_F(ReferenceImage, TheSwitchRewritesTheReference) {
    // At 3 × 2 pixels it cannot match the 100 × 100 reference, so the last check, made with the
    // switch off again, passes only if the file was really replaced.
    const BitmapObject rendering = Grey(3, 2, 7);
    {
        const test::ScopedEnvironment update("TALVIK_UPDATE_REFERENCES", "1");
        EXPECT_TRUE(test::MatchesReference(rendering, m_reference));
    }
    EXPECT_TRUE(test::MatchesReference(rendering, m_reference));
}

}  // namespace
