#include "app/controller/SignInStatusMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controller {
namespace {

// Each case starts from bob remembered with `remembered`, then signs in `user` with `status`.
TEST(SignInStatusMemoryTest, AvailableAndHeadphonesFollowTheUserAndAnotherUserStartsOver) {
    const struct {
        int remembered;
        const wchar_t* user;
        int status;
        int answered;
        int kept;
    } cases[] = {
        {2, L"BOB", 3, 3, 3},   {5, L"bob", 4, 4, 4},   {3, L"bob", 2, 3, 3},   {4, L"Bob", 5, 4, 4},
        {3, L"carol", 5, 5, 5}, {3, L"carol", 2, 2, 2}, {3, L"carol", 4, 3, 2}, {5, L"carol", 0, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remembered << " " << c.status);
        SignInStatusMemory memory;
        memory.Update(L"bob", 2);
        memory.Remember(c.remembered);
        EXPECT_EQ(memory.Update(c.user, c.status), c.answered);
        EXPECT_EQ(memory.GetStatus(), c.kept);
    }
}

TEST(SignInStatusMemoryTest, TheFirstSignInIsAnotherUsersAndStartsFromAvailable) {
    SignInStatusMemory memory;
    EXPECT_EQ(memory.GetStatus(), 2);
    EXPECT_EQ(memory.Update(L"alice", 3), 2);
    EXPECT_EQ(memory.GetStatus(), 2);
}

}  // namespace
}  // namespace controller
