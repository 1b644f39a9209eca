/*
 * Brings the arguments into one dashed form once, in the constructor, and answers lookups from
 * that list. Both lookups go through FindMatch, which takes the first argument whose name fits, so
 * a repeated switch counts by its first occurrence. ReadSwitchValue cuts the value out behind the
 * offset that NameOffset found.
 */
#include "app/entry/SwitchList.h"

#include "foundation/vocabulary/AsciiText.h"

namespace {

std::string Normalised(const std::string& argument) {
    // Appended rather than concatenated: GCC 12's optimiser warns falsely about "-" + text.
    std::string normalised = "-";
    // One leading sign at most is replaced: "/x=5" becomes "-x=5", while "--x" stays "--x", which
    // is why NameOffset also handles two dashes.
    normalised.append(argument, argument.starts_with('/') || argument.starts_with('-') ? 1 : 0);
    return normalised;
}

}  // namespace

SwitchList::SwitchList(const std::vector<std::string>& arguments, std::string programFolder)
    : m_programFolder(std::move(programFolder)) {
    m_arguments.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        m_arguments.push_back(Normalised(argument));
    }
}

std::optional<std::size_t> SwitchList::NameOffset(std::string_view argument, std::string_view key) {
    const std::size_t start = argument.starts_with("--") ? 2 : 1;
    const std::string name = foundation::AsciiLower(argument.substr(start));
    const std::string lowerKey = foundation::AsciiLower(key);
    // An empty key is refused because each name starts with it.
    if (key.empty() || !name.starts_with(lowerKey)) {
        return std::nullopt;
    }
    const bool whole = name.size() == lowerKey.size() || name[lowerKey.size()] == '=' || name[lowerKey.size()] == ':';
    return whole ? std::optional<std::size_t>(start) : std::nullopt;
}

std::optional<SwitchList::Match> SwitchList::FindMatch(std::string_view key) const {
    for (const std::string& argument : m_arguments) {
        if (const std::optional<std::size_t> start = NameOffset(argument, key)) {
            // The pointer refers into m_arguments, which only the constructor fills.
            return Match{&argument, *start};
        }
    }
    return std::nullopt;
}

std::optional<std::string> SwitchList::FindSwitch(std::string_view key) const {
    const std::optional<Match> match = FindMatch(key);
    return match ? std::optional<std::string>(*match->argument) : std::nullopt;
}

bool SwitchList::ReadSwitchValue(std::string_view key, std::string& value, bool asPath) const {
    const std::optional<Match> match = FindMatch(key);
    if (!match) {
        return false;
    }
    // For "-x=12" and the key "x" this is 1 + 1 + 1 = 3, so the value is "12"; for plain "-x" it
    // lies past the end and the value is empty.
    const std::size_t valueStart = match->nameStart + key.size() + 1;
    value = valueStart < match->argument->size() ? match->argument->substr(valueStart) : std::string();
    if (asPath && !value.empty() && !value.starts_with('/')) {
        value.insert(0, m_programFolder);
    }
    return true;
}
