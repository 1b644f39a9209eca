/*
 * Creates two GUIDs with CoCreateGuid and checks their version and variant bits, that they differ,
 * and that a null target is refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/system/Guid.h"

namespace {

TEST(Guid, NewGuidsAreRandomVersion4AndDiffer) {
    plat::GUID a;
    plat::GUID b;
    ASSERT_TRUE(plat::CoCreateGuid(&a));
    ASSERT_TRUE(plat::CoCreateGuid(&b));
    for (const auto& guid : {a, b}) {
        EXPECT_EQ(guid.Data3 >> 12, 4);
        EXPECT_EQ(guid.Data4[0] >> 6, 2);
    }
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_FALSE(plat::CoCreateGuid(nullptr));
}

}  // namespace
