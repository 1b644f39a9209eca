#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's arguments as switches. Each argument is normalised first: a leading "/" or "-" becomes "-", any
// other argument gets "-" put in front, so that /install, -install and install are one switch. A switch matches
// by its whole name, in any case, after one or two dashes: "-install" and "--Install" are "install", "x-install"
// is not, and "-install=yes" carries a value after "=" or ":".
class SwitchList {
public:
    // `arguments` without the program's own path; `programFolder` ends with "/".
    SwitchList(const std::vector<std::string>& arguments, std::string programFolder);

    // The first normalised argument that is the switch `key`; none when no argument is.
    std::optional<std::string> FindSwitch(std::string_view key) const;
    // The value of the switch `key`: the text after its name and one separator, empty when there is none. With
    // `asPath` a value that is not an absolute path is taken beside the program. False when the switch is absent.
    bool ReadSwitchValue(std::string_view key, std::string& value, bool asPath = false) const;

    const std::vector<std::string>& Arguments() const { return m_arguments; }

private:
    struct Match {
        const std::string* argument;
        std::size_t nameStart;
    };

    std::optional<Match> FindMatch(std::string_view key) const;
    // Where the name of the switch starts in `argument`, behind its dashes, when it is `key`.
    static std::optional<std::size_t> NameOffset(std::string_view argument, std::string_view key);

    std::vector<std::string> m_arguments;
    std::string m_programFolder;
};
