/*
 * Keeps the process's one reporter behind a mutex and passes each line to it, or to standard error
 * when none is set.
 */
#include "platform/kernel/Diagnostics.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& ReporterMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

DiagnosticReporter& Reporter() {
    static auto* reporter = new DiagnosticReporter;
    return *reporter;
}

}  // namespace

void SetDiagnosticReporter(DiagnosticReporter reporter) {
    std::lock_guard lock(ReporterMutex());
    Reporter() = std::move(reporter);
}

void ReportDiagnostic(std::string_view line) {
    DiagnosticReporter reporter;
    {
        // Copied under the lock but called outside it, so that a reporter may itself report or
        // replace the reporter without a deadlock.
        std::lock_guard lock(ReporterMutex());
        reporter = Reporter();
    }
    if (reporter) {
        reporter(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

}  // namespace plat
