/*
 * Checks which status a sign-in takes up from the memory of the last one, and how muting the
 * output switches to busy and back. The first tests call the memory directly; the mute cases are
 * lists of steps that Apply plays on one memory, comparing the answer of each.
 */
#include "app/controller/SignInStatusMemory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace controller {
namespace {

// Each case starts from bob remembered with `remembered`, then signs in `user` with `status`.
TEST(SignInStatusMemoryTest, AvailableAndHeadphonesFollowTheUserAndAnotherUserStartsOver) {
    // `answered` is what Update returns and `kept` what the memory holds afterwards. For the same
    // user, in any letter case, 2 and 5 give way to the remembered status: remembered 4 with a
    // sign-in at 5 answers 4. For another user 2 and 5 are taken as they are, while {3, carol, 4}
    // answers the old 3 and restarts the memory at 2.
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
        // Makes bob the known user; without it each row would be a first sign-in.
        memory.Update(L"bob", 2);
        memory.Remember(c.remembered);
        EXPECT_EQ(memory.Update(c.user, c.status), c.answered);
        EXPECT_EQ(memory.GetStatus(), c.kept);
    }
}

TEST(SignInStatusMemoryTest, TheFirstSignInIsAnotherUsersAndStartsFromAvailable) {
    SignInStatusMemory memory;
    EXPECT_EQ(memory.GetStatus(), 2);
    // The 3 asked for is not taken: a new memory answers the 2 it starts with, as in the rows for
    // another user.
    EXPECT_EQ(memory.Update(L"alice", 3), 2);
    EXPECT_EQ(memory.GetStatus(), 2);
}

// One step of a case: a sign-in of a user (`user` set), the user choosing a status (`chosen`), or a change of the
// output's mute, with the status that answers.
struct MuteStep {
    const wchar_t* user = nullptr;
    int chosen = 0;
    bool muted = false;
    std::optional<int> set;
};

MuteStep SignIn(const wchar_t* user, int status) {
    return {user, status, false, std::nullopt};
}
MuteStep Choose(int status) {
    return {nullptr, status, false, std::nullopt};
}
MuteStep Mute(std::optional<int> set) {
    return {nullptr, 0, true, set};
}
MuteStep Unmute(std::optional<int> set) {
    return {nullptr, 0, false, set};
}

// Setting busy is remembered like any status the user takes, as the window sets it.
std::optional<int> Apply(SignInStatusMemory& memory, const MuteStep& step) {
    // The order matters, since a sign-in fills `chosen` too. A step with neither a user nor a
    // chosen status is a mute change, so 0 cannot be used as a chosen status.
    if (step.user != nullptr) {
        memory.Update(step.user, step.chosen);
        return std::nullopt;
    }
    if (step.chosen != 0) {
        memory.Remember(step.chosen);
        return std::nullopt;
    }
    const std::optional<int> set = step.muted ? memory.OnOutputMuted() : memory.OnOutputUnmuted();
    // Remembering the mute's own 3 does not lose the status from before, but a 4 chosen while
    // muted replaces it: Mute(3), Choose(4), Unmute(4).
    if (set) {
        memory.Remember(*set);
    }
    return set;
}

TEST(SignInStatusMemoryTest, MutingMakesAListeningUserBusyAndUnmutingGivesBackTheStatusBefore) {
    const struct {
        const char* name;
        std::vector<MuteStep> steps;
    } cases[] = {
        {"available", {SignIn(L"bob", 2), Mute(3), Unmute(2)}},
        {"headphones", {SignIn(L"bob", 5), Mute(3), Unmute(5)}},
        {"away stays away", {SignIn(L"bob", 2), Choose(4), Mute(std::nullopt), Unmute(std::nullopt)}},
        {"busy already", {SignIn(L"bob", 2), Choose(3), Mute(std::nullopt), Unmute(std::nullopt)}},
        {"no user signed in yet", {Mute(std::nullopt), Unmute(std::nullopt)}},
        {"unmuted without a mute", {SignIn(L"bob", 2), Unmute(std::nullopt)}},
        {"a status chosen while muted stays", {SignIn(L"bob", 2), Mute(3), Choose(4), Unmute(4)}},
        {"twice", {SignIn(L"bob", 2), Mute(3), Unmute(2), Choose(5), Mute(3), Unmute(5)}},
        {"unmuted once only", {SignIn(L"bob", 2), Mute(3), Unmute(2), Unmute(std::nullopt)}},
        {"the same user keeps the mute's busy", {SignIn(L"bob", 2), Mute(3), SignIn(L"BOB", 2), Unmute(2)}},
        {"another user starts without it", {SignIn(L"bob", 2), Mute(3), SignIn(L"carol", 2), Unmute(std::nullopt)}},
    };
    for (const auto& c : cases) {
        SignInStatusMemory memory;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Sign-ins and choices are compared as well; both sides are empty for them.
            EXPECT_EQ(Apply(memory, c.steps[i]), c.steps[i].set) << c.name << ", step " << i;
        }
    }
}

}  // namespace
}  // namespace controller
