#include "tests/support/XvfbDisplay.h"

#include <cctype>
#include <csignal>
#include <string>

namespace test {

// Without -noreset the server resets whenever its last client leaves, and a client connecting at that moment is
// refused; parts that open and close their connections in turn must find the display as it was.
XvfbDisplay::XvfbDisplay(int width, int height, int depth, std::vector<std::string> options) {
    std::vector<std::string> command{
        "Xvfb",      "-displayfd", "1",
        "-nolisten", "tcp",        "-noreset",
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth)};
    command.insert(command.end(), options.begin(), options.end());
    m_server = std::make_unique<ChildProcess>(command);
    if (!m_server->IsRunning()) {
        return;
    }
    const std::string number = m_server->ReadLine();
    if (number.empty() || !std::isdigit(static_cast<unsigned char>(number.front()))) {
        return;
    }
    m_environment.emplace("DISPLAY", (":" + number).c_str());
}

// The server looks for its end only between its waits: a SIGTERM that lands just before it waits is seen when the wait
// ends, minutes later. The signal goes again until the server has gone.
XvfbDisplay::~XvfbDisplay() {
    m_environment.reset();
    constexpr int kEndWaitMs = 200;
    while (m_server->IsRunning()) {
        m_server->Signal(SIGTERM);
        m_server->WaitForExit(kEndWaitMs);
    }
}

}  // namespace test
