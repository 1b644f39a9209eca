/*
 * Compares a rendering with a stored PNG pixel by pixel, and on failure leaves images on disk that
 * show what went wrong. MatchesReference either rewrites the reference or decodes it, checks the
 * size and then counts the pixels that Near rejects. Its failures go through Mismatch, which
 * writes the files and builds the message.
 */
#include "tests/support/ReferenceImage.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/PngEncoder.h"
#include "tests/support/FileBytes.h"

namespace test {
namespace {

bool EnvironmentSays(const char* name) {
    const char* value = std::getenv(name);
    // The null test comes first because a std::string cannot be built from a null pointer. Values
    // other than exactly "1" count as off.
    return value && std::string(value) == "1";
}

std::filesystem::path OutputFolder() {
    const char* chosen = std::getenv("TALVIK_REFERENCE_OUTPUT");
    return chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / "talvik-references";
}

// Compares the four bytes separately, alpha included. With a tolerance of 4, 0x10 and 0x14 are
// near, 0x10 and 0x15 are not.
bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > kChannelTolerance) {
            return false;
        }
    }
    return true;
}

// Mismatching pixels red, the others a faded copy of the rendering.
plat::BitmapObject Difference(const plat::BitmapObject& rendering, const plat::BitmapObject& reference) {
    plat::BitmapObject difference = rendering;
    for (std::size_t i = 0; i < difference.pixels.size(); ++i) {
        const std::uint32_t pixel = rendering.pixels[i];
        if (!Near(pixel, reference.pixels[i])) {
            difference.pixels[i] = 0xFFFF0000;
            continue;
        }
        std::uint32_t faded = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            // Maps 0..255 to 191..254: 0 gives 191 and 255 gives 63 + 191 = 254. The sum stays
            // within a byte, so nothing carries into the next channel.
            faded |= (((pixel >> shift) & 0xFF) / 4 + 191) << shift;
        }
        difference.pixels[i] = faded;
    }
    return difference;
}

::testing::AssertionResult Mismatch(const plat::BitmapObject& rendering, const plat::BitmapObject* reference,
                                    const std::filesystem::path& path, const std::string& why) {
    const std::filesystem::path folder = OutputFolder();
    std::filesystem::create_directories(folder);
    // Only the stem names the output, so references with equal file names in different folders
    // overwrite each other's images.
    const std::string name = path.stem().string();
    const auto actual = folder / (name + ".actual.png");
    WriteFileBytes(actual, plat::EncodePng(rendering));
    auto failure = ::testing::AssertionFailure() << path << ": " << why << "; the rendering is " << actual;
    if (reference) {
        const auto difference = folder / (name + ".difference.png");
        WriteFileBytes(difference, plat::EncodePng(Difference(rendering, *reference)));
        failure << ", the difference " << difference;
    }
    return failure << " (TALVIK_UPDATE_REFERENCES=1 rewrites the reference)";
}

}  // namespace

::testing::AssertionResult MatchesReference(const plat::BitmapObject& rendering,
                                            const std::filesystem::path& reference) {
    // Handled before any reading, so a reference that does not exist yet can be created this way.
    if (EnvironmentSays("TALVIK_UPDATE_REFERENCES")) {
        WriteFileBytes(reference, plat::EncodePng(rendering));
        return ::testing::AssertionSuccess() << "rewrote " << reference;
    }
    const std::string bytes = ReadFileBytes(reference);
    const std::unique_ptr<plat::BitmapObject> expected(LoadImageFromMemory(bytes.data(), bytes.size()));
    if (!expected) {
        return Mismatch(rendering, nullptr, reference, "no reference can be read");
    }
    // Must precede the pixel loop, which indexes both images alike. Null is passed as the
    // reference because Difference needs equal sizes too.
    if (expected->width != rendering.width || expected->height != rendering.height) {
        return Mismatch(rendering, nullptr, reference,
                        "the reference is " + std::to_string(expected->width) + " x " +
                            std::to_string(expected->height) + ", the rendering " + std::to_string(rendering.width) +
                            " x " + std::to_string(rendering.height));
    }
    std::size_t different = 0;
    for (std::size_t i = 0; i < rendering.pixels.size(); ++i) {
        different += Near(rendering.pixels[i], expected->pixels[i]) ? 0 : 1;
    }
    // For 100 x 100 pixels the limit is 0.002 * 10000 = 20, so 20 differing pixels pass and 21
    // fail.
    if (different > kMismatchShare * static_cast<double>(rendering.pixels.size())) {
        return Mismatch(rendering, expected.get(), reference, std::to_string(different) + " pixels differ");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
