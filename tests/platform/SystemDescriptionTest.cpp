/*
 * Checks how a distribution's name is read from os-release text and that the running system
 * reports plausible figures. The parser gets fixed texts, while the live values are only compared
 * with each other because they differ by machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/SystemDescription.h"

namespace {

struct OsReleaseCase {
    const char* name;
    const char* text;
    const char* distribution;
};

// An empty pretty name counts as missing, keys must match in full, and a quote left open runs to
// the end of the text. Inside double quotes a backslash yields the character after it.
TEST(SystemDescription, TheDistributionsNameIsThePrettyNameElseTheName) {
    const OsReleaseCase cases[] = {
        {"Debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"the name alone", "ID=arch\nNAME=Arch\n", "Arch"},
        {"single quotes", "PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
        {"escapes", "PRETTY_NAME=\"say \\\"hi\\\" \\\\ there\"\n", "say \"hi\" \\ there"},
        {"an empty pretty name", "PRETTY_NAME=\"\"\nNAME=Alpine\n", "Alpine"},
        {"control characters dropped", "PRETTY_NAME=\"one\rtwo\tthree\"\n", "onetwothree"},
        {"a key that only begins alike", "PRETTY_NAMES=x\nNAME_X=y\n", ""},
        {"an unterminated quote", "NAME=\"Gentoo", "Gentoo"},
        {"nothing", "", ""},
    };
    for (const OsReleaseCase& c : cases) {
        EXPECT_EQ(plat::ParseOsReleaseName(c.text), c.distribution) << c.name;
    }
}

TEST(SystemDescription, TheRunningSystemIsDescribed) {
    EXPECT_FALSE(plat::GetKernelRelease().empty());
    plat::MemoryStatus memory;
    ASSERT_TRUE(plat::GetMemoryStatus(memory));
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    // Virtual memory includes the physical, so its total can't be smaller.
    EXPECT_LE(memory.totalPhysical, memory.totalVirtual);
    EXPECT_LE(memory.loadPercent, 100u);
}

}  // namespace
