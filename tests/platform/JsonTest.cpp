/*
 * Pins down ParseJson's result, root value and error text for broken input, and how comments are
 * treated by default and in strict syntax.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Json.h"

namespace {

TEST(ParseJson, NeverThrowsAndLeavesNullOnFailure) {
    // The brackets balance, so only the depth of 5000 can make this text fail.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const std::string cases[] = {deep, "{\"a\":", ""};
    for (const auto& text : cases) {
        // Starting from 7 shows that a failure resets the root, since a new value would be null
        // anyway.
        Json::Value root(7);
        std::string errors;
        EXPECT_FALSE(plat::ParseJson(text, root, &errors)) << text.substr(0, 20);
        EXPECT_TRUE(root.isNull());
        EXPECT_FALSE(errors.empty());
    }
}

TEST(ParseJson, AllowsCommentsByDefault) {
    Json::Value root;
    ASSERT_TRUE(plat::ParseJson("// settings\n{\"a\": 1 /* one */}", root));
    EXPECT_EQ(root["a"].asInt(), 1);
}

TEST(ParseJson, StrictSyntaxRefusesCommentsWhereverTheyStand) {
    Json::Value root(7);
    std::string errors;
    EXPECT_FALSE(plat::ParseJson("{\"a\": 1,\n \"b\": [2 /* two */]}", root, &errors, plat::JsonSyntax::kStrict));
    EXPECT_TRUE(root.isNull());
    // In the second line the comment's slash is the tenth character, counting the leading space as
    // the first.
    EXPECT_EQ(errors, "* Line 2, Column 10\n  Comments are not allowed.\n");
    // The escaped quote does not end the string, so the comment signs after it are still text.
    EXPECT_TRUE(plat::ParseJson("{\"a\": \"\\\"/* text */\"}", root, &errors, plat::JsonSyntax::kStrict));
    EXPECT_EQ(root["a"].asString(), "\"/* text */");
}

}  // namespace
