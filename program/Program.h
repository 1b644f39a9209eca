#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The program `talvik` on the system's argument vector (without the program's own path): a one-shot action of an
// installer, a remote-control command for the running instance, or a normal start of the client. `input` is read
// only for a password given as "--password=-". Returns the exit code: 0 on success, non-zero on failure.
int RunProgram(const std::vector<std::string>& arguments, std::istream& input, std::ostream& output,
               std::ostream& errors);
