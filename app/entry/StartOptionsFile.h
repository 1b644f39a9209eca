#pragma once

#include <string>

// The start-options file "talvik.ini" beside the program: key=value lines of the start options, which an
// installation can edit (portable=1 for a copy on a stick).

inline constexpr const char* kStartOptionsFileName = "talvik.ini";
// What a missing file is created with, byte for byte.
inline constexpr const char* kDefaultStartOptions = "instance=\r\nportable=0\r\n";

// Creates the file in `programFolder` (ending with "/") when it is missing; an existing one is never rewritten. A
// folder where it cannot be made (an installation the user may not write to) is left as it is.
void EnsureStartOptionsFile(const std::string& programFolder);
