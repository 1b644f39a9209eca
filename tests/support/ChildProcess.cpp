/*
 * Starts a program with its standard input and output on pipes and reads the output back. The
 * process methods share m_pid, which is positive while there is a child to signal or reap and -1
 * when the start failed or a waitpid has taken the child. ReadLine and ReadToEnd share m_buffered,
 * the bytes read beyond the last line returned, so calls to the two can be mixed without losing
 * output.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace test {
namespace {

constexpr int kLineLimitMs = 180000;

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& input, bool withErrors) {
    int pipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return;
    }
    m_output.Reset(pipe[0]);
    // The input fits the pipe's buffer, so it is written whole before the program runs.
    if (::pipe2(inputPipe, O_CLOEXEC) != 0 ||
        ::write(inputPipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ::close(pipe[1]);
        return;
    }
    ::close(inputPipe[1]);
    const ScopedFd inputEnd(inputPipe[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lack the close-on-exec flag, so they stay open in the program while
    // the O_CLOEXEC originals close at its start.
    posix_spawn_file_actions_adddup2(&actions, inputEnd.Get(), 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    if (withErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    }
    std::vector<char*> arguments;
    for (const auto& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) == 0) {
        m_pid = pid;
    }
    // The parent gives up its own write end after the spawn; while it stayed open, reading the
    // output would never come to an end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::HasExited() {
    // The exit status is dropped here, so a WaitForExit after this has reaped the program returns
    // none.
    if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
    }
    return m_pid <= 0;
}

void ChildProcess::Signal(int signal) {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

std::optional<int> ChildProcess::WaitForExit(int realTimeoutMs) {
    constexpr int kPollMs = 20;
    // The time is counted in sleeps, not read from a clock: a limit of 50 polls at 0, 20 and 40
    // ms, and a limit of 0 still polls once.
    for (int waited = 0; m_pid > 0 && waited <= realTimeoutMs; waited += kPollMs) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        ::usleep(kPollMs * 1000);
    }
    return std::nullopt;
}

std::string ChildProcess::ReadLine() {
    for (;;) {
        if (const auto end = m_buffered.find('\n'); end != std::string::npos) {
            // With "ok\r\nne" buffered this returns "ok" and leaves "ne" as the start of the next
            // line.
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        pollfd watched{m_output.Get(), POLLIN, 0};
        char chunk[4096];
        // The limit holds for each wait for more bytes, not for the whole line.
        const ssize_t count = ::poll(&watched, 1, kLineLimitMs) > 0 ? ::read(m_output.Get(), chunk, sizeof chunk) : 0;
        if (count <= 0) {
            // At the end of the output, after a time-out or on a failed read, an unfinished last
            // line is returned as it is and the buffer is left empty.
            return std::exchange(m_buffered, {});
        }
        m_buffered.append(chunk, static_cast<std::size_t>(count));
    }
}

std::string ChildProcess::ReadToEnd() {
    std::string output = std::exchange(m_buffered, {});
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(m_output.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return output;
        }
        output.append(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace test
