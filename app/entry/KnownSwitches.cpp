/*
 * Checks a start's arguments against one table of switches and prints the same table as help. The
 * text before "=" in an entry is the name looked up, so an entry added there is both shown and
 * recognised. The check walks the arguments once and carries a single flag from one to the next,
 * to skip values that stand apart from their option.
 */
#include "app/entry/KnownSwitches.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <string_view>
#include <utility>

#include "app/entry/SwitchList.h"
#include "foundation/vocabulary/AsciiText.h"

namespace {

struct SwitchHelp {
    std::string_view name;
    std::string_view text;
};

// Names before "=" must be in lower case, because UnknownSwitches lower-cases an argument before
// looking it up here.
constexpr std::array kSwitches{
    SwitchHelp{"help", "print these lines and end"},
    SwitchHelp{"username=NAME", "sign in as NAME"},
    SwitchHelp{"password=-", "read the password from standard input"},
    SwitchHelp{"password-file=PATH", "read the password from a file only you can read"},
    SwitchHelp{"reset_all", "start with the settings reset"},
    SwitchHelp{"x=LEFT", "put the main window's left edge at LEFT (with y)"},
    SwitchHelp{"y=TOP", "put the main window's top edge at TOP (with x)"},
    SwitchHelp{"background", "start with the main window hidden"},
    SwitchHelp{"contact=NAME", "send to the contact or channel NAME through the running instance"},
    SwitchHelp{"channel=0|1", "whether NAME is a channel (default 1)"},
    SwitchHelp{"text=TEXT", "send a text message"},
    SwitchHelp{"txtfile=PATH", "send the text of a file"},
    SwitchHelp{"alert=TEXT", "send a call alert"},
    SwitchHelp{"audio=PATH", "send a sound file as a voice message"},
    SwitchHelp{"image=PATH", "send a picture"},
    SwitchHelp{"lat=DEGREES", "send a location: latitude"},
    SwitchHelp{"lon=DEGREES", "longitude"},
    SwitchHelp{"acc=METRES", "accuracy"},
    SwitchHelp{"desc=TEXT", "description"},
    SwitchHelp{"timeout=SECONDS", "how long the running instance tries to deliver"},
    SwitchHelp{"report=PATH", "append the delivery's result to a file"},
    SwitchHelp{"status=STATUS", "set the running instance's status"},
    SwitchHelp{"statustext=TEXT", "set the running instance's status text"},
    SwitchHelp{"instance=NAME", "run a named instance of its own (also -I NAME)"},
    SwitchHelp{"tempdir=PATH", "keep cache files in PATH (also -D PATH)"},
    SwitchHelp{"portable", "keep settings and history beside the program (also -P)"},
    SwitchHelp{"mixer=MODE", "run in mixer mode MODE (also -M MODE)"},
    SwitchHelp{"install", "set the program up for this user"},
    SwitchHelp{"uninstall", "undo what install did"},
    SwitchHelp{"preinstall", "ask the running instances of a network to end (with network=NAME)"},
    SwitchHelp{"network=NAME", "the network preinstall ends"},
    SwitchHelp{"msiinstall", "the installer's configuration step"},
    SwitchHelp{"orvannetwork=NAME", "the network whose server configuration is downloaded"},
    SwitchHelp{"orvanserver=HOST", "the server whose configuration is downloaded"},
    SwitchHelp{"orvanquietinstall", "the installer's step without questions"},
    SwitchHelp{"save_config_file_text", "the installer's step that saves the server configuration"},
    SwitchHelp{"json_config=TEXT", "the configuration that step saves"},
};

// The short start options, whose value may follow as the next argument.
constexpr std::string_view kShortOptions = "IDPM";
constexpr std::array<std::string_view, 3> kOptionsWithValue{"instance", "tempdir", "mixer"};

// Without "=" the search yields npos and the whole text is the name: "username=NAME" gives
// "username", "help" stays "help".
std::string_view NameOf(std::string_view help) {
    return help.substr(0, help.find('='));
}

bool IsKnown(std::string_view name) {
    return std::any_of(kSwitches.begin(), kSwitches.end(),
                       [&](const SwitchHelp& help) { return NameOf(help.name) == name; });
}

}  // namespace

void PrintSwitchHelp(std::ostream& output) {
    output << "Usage: talvik [switches]; a switch starts with -, -- or /\n";
    for (const SwitchHelp& help : kSwitches) {
        // setw holds for one output only, hence its place in the loop; a name longer than 24
        // characters would push its text right, not be cut.
        output << "  --" << std::left << std::setw(24) << help.name << ' ' << help.text << '\n';
    }
}

std::vector<std::string> UnknownSwitches(const SwitchList& switches) {
    std::vector<std::string> unknown;
    bool valueDue = false;
    for (const std::string& argument : switches.Arguments()) {
        // Clears the flag while reading it, so that a due value excuses just the one argument that
        // follows.
        const bool isValue = std::exchange(valueDue, false);
        const bool longForm = argument.starts_with("--");
        const std::string_view rest = std::string_view(argument).substr(longForm ? 2 : 1);
        // Both "=" and ":" end the name: "--Timeout=5" gives "timeout", and the difference in size
        // then shows that a value is attached.
        const std::string name = foundation::AsciiLower(rest.substr(0, rest.find_first_of("=:")));
        const bool hasValue = name.size() != rest.size();
        if (isValue || name.empty()) {
            continue;
        }
        // A bare "-I", "-D" or "-M" makes the next argument its value; "-P" takes none. Case
        // matters here, since `rest` is not lower-cased.
        if (!longForm && rest.size() == 1 && kShortOptions.find(rest[0]) != std::string_view::npos) {
            valueDue = rest[0] != 'P';
            continue;
        }
        // Accepts a value joined to its short option, as in "-Iwork". A known long name with a
        // capital, such as "-Instance", must go on to the next step, which notes its separate
        // value.
        if (!longForm && !rest.empty() && kShortOptions.find(rest[0]) != std::string_view::npos && !IsKnown(name)) {
            continue;
        }
        // After "--instance" the next argument is the value; after "--instance=work", or even
        // "--instance=", it is judged as a switch of its own.
        if (!hasValue &&
            std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), name) != kOptionsWithValue.end()) {
            valueDue = true;
        }
        if (!IsKnown(name)) {
            unknown.push_back(name);
        }
    }
    return unknown;
}
