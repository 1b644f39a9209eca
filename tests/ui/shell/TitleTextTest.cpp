/*
 * Checks how the main window's title is put together from its parts: the user and the network come
 * before the program's name, the instance and portable marks follow in brackets, and "(R)" ends it
 * for the server's history.
 */
#include <gtest/gtest.h>

#include "ui/shell/frame/TitleText.h"

namespace {

struct TitleCase {
    const char* name;
    shell::TitleParts parts;
    const wchar_t* title;
};

TEST(TitleText, TellsTheUserTheNetworkTheInstanceAndTheServersHistory) {
    // The parts are, in order: signed in, user, network, program, instance, portable, server's
    // history. The first case sets the history flag while signed out and expects no "(R)"; the
    // user's name is likewise left out when signed out.
    const TitleCase cases[] = {
        {"signed out", {false, L"alice", L"", L"OrvanTeam", L"", false, true}, L"OrvanTeam"},
        {"signed in", {true, L"alice", L"", L"OrvanTeam", L"", false, false}, L"alice - OrvanTeam"},
        {"signed in on a network",
         {true, L"alice", L"talvik", L"OrvanTeam", L"", false, false},
         L"alice - talvik - OrvanTeam"},
        {"signed out on a network",
         {false, L"alice", L"talvik", L"OrvanTeam", L"", false, false},
         L"talvik - OrvanTeam"},
        {"an instance", {false, L"", L"", L"OrvanTeam", L"second", false, false}, L"OrvanTeam [second]"},
        {"portable", {false, L"", L"", L"OrvanTeam", L"", true, false}, L"OrvanTeam [portable]"},
        {"a portable instance",
         {false, L"", L"", L"OrvanTeam", L"second", true, false},
         L"OrvanTeam [second, portable]"},
        {"the server's history while signed in",
         {true, L"alice", L"talvik", L"OrvanTeam", L"second", true, true},
         L"alice - talvik - OrvanTeam [second, portable] (R)"},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(shell::BuildTitleText(c.parts), c.title) << c.name;
    }
}

}  // namespace
