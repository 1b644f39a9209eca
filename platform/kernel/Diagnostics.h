#pragma once

#include <functional>
#include <string_view>

namespace plat {

// Notes the layer makes on its own about something it refused or replaced (a key file open to others, say), one
// line of UTF-8 each. They go to the reporter set last, which the program points at its log; without one they go
// to standard error. Callable from any thread; the reporter runs on the reporting thread.
using DiagnosticReporter = std::function<void(std::string_view line)>;

// Null restores standard error.
void SetDiagnosticReporter(DiagnosticReporter reporter);
void ReportDiagnostic(std::string_view line);

}  // namespace plat
