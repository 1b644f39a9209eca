/*
 * Checks how raw command-line arguments become switches that can be looked up by name. The
 * constructor normalises the arguments once, then FindSwitch and ReadSwitchValue search the
 * normalised list. Both ignore letter case and leading marks but need the whole name.
 */
#include "app/entry/SwitchList.h"

#include <gtest/gtest.h>

namespace {

struct SwitchCase {
    std::vector<std::string> arguments;
    const char* key;
    bool found;
};

TEST(SwitchList, SwitchesMatchByTheirWholeNameInAnyCase) {
    // A name ends at its separator, so "-install=1" still matches install, while "-password-file"
    // does not match password.
    const SwitchCase cases[] = {
        {{"/install"}, "install", true},
        {{"-install"}, "install", true},
        {{"install"}, "install", true},
        {{"-Install"}, "install", true},
        {{"--INSTALL"}, "install", true},
        {{"x-install"}, "install", false},
        {{"-installer"}, "install", false},
        {{"-uninstall"}, "install", false},
        {{"-install=1"}, "install", true},
        {{"-statustext=x"}, "status", false},
        {{"-password-file=/p"}, "password", false},
        {{"-a", "/b", "c"}, "c", true},
        {{}, "install", false},
    };
    for (const SwitchCase& c : cases) {
        const SwitchList switches(c.arguments, "/opt/talvik/");
        // front() must not be called on the row without arguments, hence the check before it.
        EXPECT_EQ(switches.FindSwitch(c.key).has_value(), c.found)
            << (c.arguments.empty() ? "" : c.arguments.front()) << " as " << c.key;
    }
}

TEST(SwitchList, TheFirstMatchingArgumentIsFoundNormalised) {
    // Both arguments match, so the order decides. Normalising replaces the leading mark with one
    // dash and keeps the letter case.
    const SwitchList switches({"Instance=one", "/instance=two"}, "/opt/talvik/");
    EXPECT_EQ(switches.FindSwitch("INSTANCE"), "-Instance=one");
    EXPECT_EQ(switches.Arguments(), (std::vector<std::string>{"-Instance=one", "-instance=two"}));
}

struct ValueCase {
    const char* argument;
    const char* key;
    bool asPath;
    const char* value;
};

TEST(SwitchList, TheValueFollowsOneSeparator) {
    // Only the first = or : separates, so "-text=a=b:c" gives "a=b:c". As a path, a relative value
    // goes behind the folder; an absolute or empty one stays as it is.
    const ValueCase cases[] = {
        {"/contact=Bob Smith", "contact", false, "Bob Smith"},
        {"-contact:Bob", "contact", false, "Bob"},
        {"--contact=Bob", "contact", false, "Bob"},
        {"CONTACT=Bob", "contact", false, "Bob"},
        {"-text=a=b:c", "text", false, "a=b:c"},
        {"-status", "status", false, ""},
        {"-status=", "status", false, ""},
        {"-audio=hello.wav", "audio", true, "/opt/talvik/hello.wav"},
        {"-audio=sounds/hello.wav", "audio", true, "/opt/talvik/sounds/hello.wav"},
        {"-audio=/tmp/hello.wav", "audio", true, "/tmp/hello.wav"},
        {"-audio=", "audio", true, ""},
    };
    for (const ValueCase& c : cases) {
        const SwitchList switches({c.argument}, "/opt/talvik/");
        // The preset text shows that a switch without a value empties the string instead of
        // leaving it alone.
        std::string value = "unchanged";
        ASSERT_TRUE(switches.ReadSwitchValue(c.key, value, c.asPath)) << c.argument;
        EXPECT_EQ(value, c.value) << c.argument;
    }
    // When no switch matches, the caller's string must keep what it held.
    std::string value = "unchanged";
    EXPECT_FALSE(SwitchList({"-contacts=Bob"}, "/").ReadSwitchValue("contact", value));
    EXPECT_EQ(value, "unchanged");
}

}  // namespace
