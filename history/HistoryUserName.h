#pragma once

#include <string>
#include <string_view>

namespace history {

// The user name as the names of the history's files carry it: without "/", "\", "|", ":", "<", ">", the double
// quote, "?", "*", blanks, apostrophes, tabs and the other control characters (a NUL would cut the file name
// short), and at most 51 characters long (characters are copied until the result is longer than 50). UTF-8.
std::string FileUserName(std::wstring_view userName);

// The second form, which names the legacy item and payload files: the same, except that blanks and apostrophes
// stay.
std::string DataUserName(std::wstring_view userName);

}  // namespace history
