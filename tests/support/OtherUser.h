#pragma once

#include <sys/types.h>

#include <functional>

namespace test {

// The user that cross-user tests play: "nobody".
constexpr uid_t kOtherUser = 65534;

// Whether this process may act as another user (it runs as root); tests that need it skip otherwise.
bool CanActAsOtherUser();

// Runs `body` in a forked child that has become `user` (its group as well), real and effective, or only effective
// when `effectiveOnly` (as a program that set its effective user alone); the child ends with the body's result.
// Gives that exit code; 125 when the child could not become the user, -1 when it did not exit normally.
int RunAsUser(uid_t user, const std::function<int()>& body, bool effectiveOnly = false);

}  // namespace test
