#include "tests/support/XvfbDisplay.h"

#include <cctype>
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

XvfbDisplay::~XvfbDisplay() {
    m_environment.reset();
    m_server.reset();
}

}  // namespace test
