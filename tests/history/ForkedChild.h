#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "tests/support/ScopedFd.h"

namespace history_test {

// A forked copy of the test process running `body` with two pipes to the test: it reads the test's lines from
// `fromTest` and writes its own to `toTest`, and ends with the body's result. Made before the test starts any
// thread, as a fork of a process with threads keeps only the forking one. The child is killed and reaped when the
// object goes.
class ForkedChild {
public:
    using Body = std::function<int(int fromTest, int toTest)>;

    explicit ForkedChild(const Body& body);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // The child's next line without its line feed; empty at its end.
    std::string ReadLine();
    void WriteLine(const std::string& line);
    void Kill();
    // The child's exit code; -1 when it was killed or did not exit normally.
    int Wait();

    // In the child: writes `line` and a line feed to `fd`; reads one line (empty at the end).
    static void Send(int fd, const std::string& line);
    static std::string Receive(int fd);

private:
    pid_t m_pid = -1;
    test::ScopedFd m_toChild;
    test::ScopedFd m_fromChild;
};

}  // namespace history_test
