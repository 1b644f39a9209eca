/*
 * Checks UrlEncode over a table: a space becomes '+', and other bytes outside the unreserved set
 * become '%' with two uppercase hex digits.
 */
#include "net/UrlEncode.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodeTest, KeepsUnreservedBytesAndEncodesEveryOther) {
    const struct {
        // A std::string can hold the case with an embedded NUL.
        std::string text;
        std::string encoded;
    } cases[] = {
        {"a b", "a+b"},
        {"x&y=z", "x%26y%3Dz"},
        {"\xC3\xA9", "%C3%A9"},
        {"~user-name_1.0", "~user-name_1.0"},
        {"AZaz09", "AZaz09"},
        {"+/?#%", "%2B%2F%3F%23%25"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
    }
}

}  // namespace
