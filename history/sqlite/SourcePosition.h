#pragma once

namespace Kompex {

// The file and line of the code that raised an error. Taken as a default argument, `Current` names the caller of
// the function whose argument it is, as std::source_location does; the compiler builtins stand in for that class,
// which clang does not offer with every standard library the project builds against.
struct SourcePosition {
    static constexpr SourcePosition Current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }

    const char* file;
    int line;
};

}  // namespace Kompex
