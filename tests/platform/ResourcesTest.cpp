/*
 * Checks that resources built into the program can be found by type and number, with the right
 * size and bytes, and that failed lookups say why. The first test walks the source folder and
 * compares each file with what the lookup calls return, once through FindResource, SizeofResource
 * and LoadResource, and once through LoadResourceBytes. The later tests cover one known text, the
 * error codes, and overrides that replace a resource while an object lives. Overrides and the last
 * error outlast a single call, so the tests scope the first and reset the second.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/Thread.h"
#include "platform/system/Resources.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// Every file of the source tree's resources folder is in the program under its type and number, byte for byte,
// so a file added there is found without any other step.
TEST(Resources, EveryFileOfTheResourcesFolderIsFoundByTypeAndId) {
    int found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TALVIK_RESOURCES)) {
        const fs::path relative = fs::relative(entry.path(), TALVIK_RESOURCES);
        // The build leaves out the folder's own CMakeLists.txt and README.md, and hidden files such as ".gitkeep".
        if (!entry.is_regular_file() || relative == "CMakeLists.txt" || relative == "README.md" ||
            relative.filename().string().starts_with(".")) {
            continue;
        }
        const std::string type = relative.parent_path().string();
        // The folder path is the type and the file name without its extension is the number, so a
        // file 905 in the folder LOC is looked up as ("LOC", 905). A name that does not start with
        // digits makes std::stoul throw, which fails the test.
        const auto id = static_cast<plat::WORD>(std::stoul(relative.stem().string()));
        const std::string expected = test::ReadFileBytes(entry.path());

        const plat::HRSRC resource = plat::FindResource(id, type);
        // The handle and the size are asserted, not just expected, because the lines below read
        // expected.size() bytes and one more through the pointer.
        ASSERT_NE(resource, nullptr) << relative;
        ASSERT_EQ(plat::SizeofResource(resource), expected.size()) << relative;
        const auto* bytes = static_cast<const char*>(plat::LoadResource(resource));
        EXPECT_EQ(std::string(bytes, expected.size()), expected) << relative;
        // A null follows, so a text resource reads as a C string.
        EXPECT_EQ(bytes[expected.size()], '\0') << relative;

        const auto span = plat::LoadResourceBytes(type, id);
        ASSERT_TRUE(span) << relative;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(span->data()), span->size()), expected) << relative;
        ++found;
    }
    // Without this, an empty folder would let the test pass with nothing compared.
    EXPECT_GT(found, 0);
}

TEST(Resources, TheBuiltInTextsAreThere) {
    const auto bytes = plat::LoadResourceBytes("LOC", 905);
    ASSERT_TRUE(bytes);
    const std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    EXPECT_NE(text.find("\"language\": \"English\""), std::string::npos);
}

// An unknown type and an unknown number have different errors. Types are case-sensitive: "loc"
// gives the type error although 905 exists under "LOC".
TEST(Resources, AMissingResourceIsReportedWithItsReason) {
    const struct {
        const char* type;
        plat::WORD id;
        plat::DWORD error;
    } cases[] = {
        {"LOC", 906, plat::ERROR_RESOURCE_NAME_NOT_FOUND}, {"LOC", 0, plat::ERROR_RESOURCE_NAME_NOT_FOUND},
        {"loc", 905, plat::ERROR_RESOURCE_TYPE_NOT_FOUND}, {"NO_SUCH_TYPE", 905, plat::ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"", 905, plat::ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Cleared before both lookups, so a code left by the previous case or the previous call
        // cannot pass for this one's.
        plat::SetLastError(0);
        EXPECT_EQ(plat::FindResource(c.id, c.type), nullptr) << c.type << " " << c.id;
        EXPECT_EQ(plat::GetLastError(), c.error) << c.type << " " << c.id;
        plat::SetLastError(0);
        EXPECT_FALSE(plat::LoadResourceBytes(c.type, c.id)) << c.type << " " << c.id;
        EXPECT_EQ(plat::GetLastError(), c.error) << c.type << " " << c.id;
    }
    EXPECT_EQ(plat::SizeofResource(nullptr), 0u);
    EXPECT_EQ(plat::LoadResource(nullptr), nullptr);
}

TEST(Resources, AnOverrideStandsInForItsScopeAndTheLatestWins) {
    const auto text = [](const char* type, plat::WORD id) {
        const auto bytes = plat::LoadResourceBytes(type, id);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string("none");
    };
    // Read before any override exists, to compare with what comes back after the scopes end.
    const std::string builtIn = text("LOC", 905);
    {
        const plat::ScopedResourceOverride key("PUBLIC_KEY", 300, "first");
        EXPECT_EQ(text("PUBLIC_KEY", 300), "first");
        {
            const plat::ScopedResourceOverride later("PUBLIC_KEY", 300, "second");
            const plat::ScopedResourceOverride texts("LOC", 905, "{}");
            EXPECT_EQ(text("PUBLIC_KEY", 300), "second");
            EXPECT_EQ(text("LOC", 905), "{}");
            // "second" has six characters, so index 6 is the null that has to follow an override's
            // bytes as it follows a built-in resource's.
            EXPECT_EQ(static_cast<const char*>(plat::LoadResource(plat::FindResource(300, "PUBLIC_KEY")))[6], '\0');
        }
        EXPECT_EQ(text("PUBLIC_KEY", 300), "first");
        EXPECT_EQ(text("PUBLIC_KEY", 301), "none");
    }
    EXPECT_EQ(text("PUBLIC_KEY", 300), "none");
    EXPECT_EQ(text("LOC", 905), builtIn);
}

}  // namespace
