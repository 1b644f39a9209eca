#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/AsciiText.h"

namespace {

// As SQLite's NOCASE compares: ASCII capitals alone, every other byte (UTF-8 sequences among them) as it is.
TEST(AsciiLower, LowersTheAsciiCapitalsAlone) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"ABCxyz09", "abcxyz09"},
                                                         {"@[`{", "@[`{"},
                                                         {"\xC3\x84rger", "\xC3\x84rger"},
                                                         {std::string("A\0B", 3), std::string("a\0b", 3)}};
    for (const auto& [text, lower] : cases) {
        EXPECT_EQ(foundation::AsciiLower(text), lower) << text;
    }
}

}  // namespace
