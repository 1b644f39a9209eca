#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScopedFd.h"

namespace test {

// A program a test runs beside it (a reference server, say): started from an argument vector, looked up on PATH,
// with its output readable line by line; ended and reaped when the object goes.
class ChildProcess {
public:
    // `input` is the program's whole standard input; with `withErrors` its standard error joins the output read.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& input = {}, bool withErrors = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Reaps the program when it has ended; true then (and for one that never started).
    bool HasExited();
    // Sends `signal` to the running program.
    void Signal(int signal);
    // The exit status once the program ended by itself within `realTimeoutMs`; none when it was ended by a signal
    // or still runs.
    std::optional<int> WaitForExit(int realTimeoutMs);
    // The next line of standard output without its line end; empty at the end. The limit only bounds a failure: a
    // program under the sanitizers, started while the whole suite runs, may take many seconds to print its first line.
    std::string ReadLine();
    // The rest of standard output, up to its end (the program and every child that shares it closed it).
    std::string ReadToEnd();

private:
    pid_t m_pid = -1;
    ScopedFd m_output;
    std::string m_buffered;
};

}  // namespace test
