#include "tests/support/DisplayedWindow.h"

#include "tests/support/VirtualTime.h"

namespace test {

bool DisplayedWindow::Find(const std::string& utf8Title, std::uint32_t limitMs) {
    return Until(
        [&] {
            const unsigned long found = m_manager.WindowTitled(utf8Title);
            // A window that has the title but is not viewable yet is passed over, and the next
            // round looks again.
            if (found != 0 && m_manager.Viewable(found)) {
                m_window = found;
            }
            return m_window != 0;
        },
        limitMs);
}

std::pair<int, int> DisplayedWindow::Size() {
    return m_manager.Size(m_window);
}

bool DisplayedWindow::Until(const std::function<bool()>& done, std::uint32_t limitMs) {
    return Eventually(
        [&] {
            // Polled before each look, so that the condition sees the state after pending window
            // manager work.
            m_manager.Poll();
            return done();
        },
        limitMs);
}

std::vector<std::uint32_t> DisplayedWindow::Pixels(const plat::RECT& part) {
    return m_user.WindowPixels(m_window, part);
}

bool DisplayedWindow::Shows(const plat::RECT& part, const std::vector<std::uint32_t>& look, std::uint32_t limitMs) {
    return Until([&] { return Pixels(part) == look; }, limitMs);
}

void DisplayedWindow::Click(const plat::RECT& part) {
    const auto [left, top] = m_manager.Place(m_window);
    // Place gives the window's origin: with left at 100 and a part from 10 to 30, the pointer goes
    // to x = 120.
    m_user.Move(left + (part.left + part.right) / 2, top + (part.top + part.bottom) / 2);
    m_user.Button(1, true);
    m_user.Button(1, false);
}

void DisplayedWindow::Type(const std::string& text) {
    m_user.TypeAscii(text);
}

void DisplayedWindow::Press(std::uint32_t keysym) {
    m_user.Tap(keysym);
}

}  // namespace test
