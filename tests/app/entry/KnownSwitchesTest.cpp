/*
 * Checks that UnknownSwitches reports the arguments no part of the program recognises, and that
 * the names sampled from the printed help are recognised as well.
 */
#include "app/entry/KnownSwitches.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/entry/SwitchList.h"

namespace {

using Names = std::vector<std::string>;

TEST(KnownSwitches, UnknownSwitchesAreNamedWithoutTheirValuesAndStartOptionValuesAreNoSwitches) {
    // A reported name loses its value, so "--pasword=secret" is told as "pasword" and the secret
    // stays out. Options such as -I take the next argument as their value, while --portable does
    // not, which leaves "later" to be reported.
    const struct {
        Names arguments;
        Names unknown;
    } cases[] = {
        {{"--username=alice", "--password=-", "/contact=bob", "-text=hi", "install"}, {}},
        {{"--pasword=secret", "--Username=alice", "bogus", "/z:1", "/x:1"}, {"pasword", "bogus", "z"}},
        {{"-I", "work", "-D", "/tmp/c", "-M", "2", "-P", "extra"}, {"extra"}},
        {{"-Iwork", "--instance", "work", "--mixer=1", "--tempdir", "/t", "--portable", "later"}, {"later"}},
        {{"-", "--"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnknownSwitches(SwitchList(c.arguments, "/opt/talvik/")), c.unknown) << c.arguments.front();
    }
}

TEST(KnownSwitches, TheHelpHasALineForEverySwitchThatIsKnown) {
    std::ostringstream help;
    PrintSwitchHelp(help);
    const std::string text = help.str();
    // Each name is tested both ways, so help and recognition cannot drift apart for it.
    for (const char* name :
         {"help", "username", "password-file", "contact", "status", "instance", "install", "x", "background"}) {
        EXPECT_NE(text.find("--" + std::string(name)), std::string::npos) << name;
        EXPECT_TRUE(UnknownSwitches(SwitchList({std::string("--") + name}, "/")).empty()) << name;
    }
}

}  // namespace
