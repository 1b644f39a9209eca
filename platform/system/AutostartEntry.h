#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

// The XDG autostart entry that mirrors one value of the current user's Run key: "<name>.desktop" in the autostart
// folder (SpecialFolder Autostart), the name kept to letters, digits, ".", "-" and "_". The desktop session starts
// every entry of that folder when the user logs in.

// Writes the entry that starts `commandLine`, a command line of the form Run values hold (the program path in
// double quotes, then the arguments separated by blanks); a command that names no program starts nothing and
// leaves no entry. False when the command holds a character that an entry cannot carry, or the entry cannot be
// written.
bool WriteAutostartEntry(std::string_view name, std::string_view commandLine);
// True when no entry of that name remains.
bool RemoveAutostartEntry(std::string_view name);

// Splits a command line by the rules of the system the Run values come from: blanks separate arguments outside
// double quotes; 2n backslashes before a quote stand for n backslashes and the quote opens or closes a quoted part,
// 2n+1 backslashes for n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace plat::detail
