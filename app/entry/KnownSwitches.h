#pragma once

#include <ostream>
#include <string>
#include <vector>

class SwitchList;

// The switches the program reads, each with a line that says what it does: what `--help` prints, and what tells
// an unknown switch (which the start ignores) from a known one.

// Writes the usage line and one line per switch.
void PrintSwitchHelp(std::ostream& output);
// The names of the given switches the program does not read, in their order, without their values (a mistyped
// "--pasword=..." shows no password). A value given apart from its start option ("-I work") is no switch.
std::vector<std::string> UnknownSwitches(const SwitchList& switches);
