/*
 * Hands the arguments after the program's own path, with the standard streams, to RunProgram.
 */
#include <iostream>
#include <string>
#include <vector>

#include "program/Program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunProgram(arguments, std::cin, std::cout, std::cerr);
}
