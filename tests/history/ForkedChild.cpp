/*
 * Runs a function in a forked process and talks to it in lines over two pipes. The constructor
 * forks and leaves each side only the pipe ends it uses; the destructor closes the pipes, then
 * kills and reaps the child. Once the child is reaped its id is forgotten, so a later kill cannot
 * hit another process.
 */
#include "tests/history/ForkedChild.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace history_test {

ForkedChild::ForkedChild(const Body& body) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        return;
    }
    m_pid = ::fork();
    // The child leaves through _exit, so it never runs the test's destructors or exit handlers.
    if (m_pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::_exit(body(toChild[0], fromChild[1]));
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_toChild.Reset(toChild[1]);
    m_fromChild.Reset(fromChild[0]);
}

ForkedChild::~ForkedChild() {
    m_toChild.Reset();
    m_fromChild.Reset();
    Kill();
    Wait();
}

std::string ForkedChild::ReadLine() {
    return Receive(m_fromChild.Get());
}

void ForkedChild::WriteLine(const std::string& line) {
    Send(m_toChild.Get(), line);
}

void ForkedChild::Kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
    }
}

int ForkedChild::Wait() {
    if (m_pid <= 0) {
        return -1;
    }
    int status = 0;
    const pid_t reaped = ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ForkedChild::Send(int fd, const std::string& line) {
    const std::string text = line + '\n';
    std::size_t written = 0;
    // write may take only part of the text, so the rest is sent from where it stopped.
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result <= 0) {
            return;
        }
        written += static_cast<std::size_t>(result);
    }
}

std::string ForkedChild::Receive(int fd) {
    std::string line;
    char character = 0;
    // Read byte by byte, so nothing after the line feed is taken from the pipe and lost to the
    // next call.
    while (::read(fd, &character, 1) == 1 && character != '\n') {
        line.push_back(character);
    }
    return line;
}

}  // namespace history_test
