#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Starts the program at the absolute path `argv[0]` with exactly the arguments of `argv`: no shell sees them, so no
// argument can become a second command, and no PATH lookup can pick up a program of the same name in the current
// folder. The child receives only the standard input, output and error of this process. It is reaped when it ends.
// False when it could not be started or `argv[0]` is not an absolute path.
bool StartProcess(const std::vector<std::string>& argv);

// As StartProcess, and waits for the program to end: true only when it was started and ended with exit status 0.
// Blocks for as long as the program runs, so it is called off the UI thread. Recorded by ScopedProcessRecorder,
// whose result then stands for the exit status 0.
bool RunProcessToSuccess(const std::vector<std::string>& argv);

// As StartProcess, with `input` as the child's whole standard input (at most 4096 bytes: a secret handed over this
// way never stands in the argument vector, which every user of the machine can read) and `folder`, when not empty,
// as its working folder. Not recorded by ScopedProcessRecorder: it always starts the program.
bool StartProcessWithInput(const std::vector<std::string>& argv, std::string_view input, const std::string& folder);

// Where StartProcess hands its work; tests install a recorder so that nothing is started.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    virtual bool Start(const std::vector<std::string>& argv) = 0;
};

// Installs `starter` for the whole process; null restores the real one.
void SetProcessStarter(IProcessStarter* starter);

// Records, for the lifetime of a scope, every process that would have been started, from any thread.
class ScopedProcessRecorder final : public IProcessStarter {
public:
    ScopedProcessRecorder();
    ~ScopedProcessRecorder() override;
    ScopedProcessRecorder(const ScopedProcessRecorder&) = delete;
    ScopedProcessRecorder& operator=(const ScopedProcessRecorder&) = delete;

    bool Start(const std::vector<std::string>& argv) override;

    // What the recorded starts report (true unless set).
    void SetResult(bool result);
    std::vector<std::vector<std::string>> Started() const;

private:
    mutable std::mutex m_mutex;
    bool m_result = true;
    std::vector<std::vector<std::string>> m_started;
};

// The full path of the running program's file; empty when the system cannot tell.
std::string GetProgramFileName();

}  // namespace plat
